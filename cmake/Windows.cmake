# Windows build: the platform layer, the program, Tarvik.exe and the tests that run under Wine.
set(TARVIK_WINDOWS_FLAGS -municode -Wall -Wextra -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX
                         -D_WIN32_WINNT=0x0601)
set(TARVIK_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)
target_compile_options(tarvik_core PRIVATE ${TARVIK_WINDOWS_FLAGS})

add_library(tarvik_platform STATIC
    platform/AppMessageBox.cpp
    platform/DialogBase.cpp
)
target_compile_options(tarvik_platform PUBLIC ${TARVIK_WINDOWS_FLAGS})
target_include_directories(tarvik_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarvik_platform PUBLIC tarvik_core comctl32 shell32 shlwapi ole32 advapi32 user32 gdi32)

# Everything of the program but its entry point, so the Windows tests can link it.
add_library(tarvik_program STATIC
    app/FileHelpers_win.cpp
    app/RegistryHelpers_win.cpp
    app/TarvikApp.cpp
    sim/InstallVerifier_win.cpp
    sim/SimLocator_win.cpp
    ui/AboutDlg.cpp
    ui/SimVersion.cpp
    ui/TarvikDlg.cpp
    report/LoaderListCapture_win.cpp
    report/ReportFile_win.cpp
    report/SystemProbes_win.cpp
    report/Win32DirectorySearch_win.cpp
    report/WriteDataReport_win.cpp
)
target_link_libraries(tarvik_program PUBLIC tarvik_platform)

add_executable(Tarvik WIN32 app/WinMain.cpp res/Tarvik.rc)
target_link_libraries(Tarvik PRIVATE tarvik_program)
target_link_options(Tarvik PRIVATE -municode ${TARVIK_STATIC_RUNTIME})
set_target_properties(Tarvik PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# GoogleTest from Debian's sources, built with the cross compiler.
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

function(tarvik_windows_test name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE tarvik_program gtest gtest_main)
    target_link_options(${name} PRIVATE ${TARVIK_STATIC_RUNTIME})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows)
    # Discovery itself runs the test program, so it happens under Wine when the tests run.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

file(GLOB TARVIK_WINDOWS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/*_test.cpp)
tarvik_windows_test(windows_tests ${TARVIK_WINDOWS_TESTS} tests/windows/WineFixture.cpp)

# End-to-end: a driver that starts the real Tarvik.exe and works its windows.
file(GLOB TARVIK_E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/*_test.cpp)
tarvik_windows_test(e2e_tests ${TARVIK_E2E_TESTS} tests/e2e/UiDriver.cpp tests/windows/WineFixture.cpp)
target_include_directories(e2e_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e)
target_compile_definitions(e2e_tests PRIVATE TARVIK_EXE_NAME="Tarvik.exe")
add_dependencies(e2e_tests Tarvik)

# Only Windows' own DLLs may be imported.
add_test(NAME Tarvik.ImportsOnlySystemDlls
         COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:Tarvik> -DOBJDUMP=${TARVIK_MINGW_PREFIX}-objdump
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/CheckImports.cmake)
