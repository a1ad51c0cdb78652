# The same program built for 64-bit Windows: a second build that catches 64-bit mistakes.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(TARVIK_MINGW_PREFIX x86_64-w64-mingw32)
set(TARVIK_BUILD windows64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
