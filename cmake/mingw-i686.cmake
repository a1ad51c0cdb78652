# Cross-compiling the shipped 32-bit program with mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TARVIK_MINGW_PREFIX i686-w64-mingw32)
set(TARVIK_BUILD windows)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
