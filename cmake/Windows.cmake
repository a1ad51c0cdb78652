# Windows build: the platform layer, the program, Tarvik.exe and the tests that run under Wine.
set(TARVIK_WINDOWS_FLAGS -municode -Wall -Wextra -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX
                         -D_WIN32_WINNT=0x0601)
set(TARVIK_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)
target_compile_options(tarvik_core PRIVATE ${TARVIK_WINDOWS_FLAGS})

add_library(tarvik_platform STATIC
    platform/AccessibleNames.cpp
    platform/AppMessageBox.cpp
    platform/DialogBase.cpp
    platform/DialogPictures.cpp
    platform/FailureBox.cpp
    platform/ScreenScaling.cpp
    platform/ShellFunctions.cpp
    platform/UiThreadBox.cpp
    platform/WorkerThread.cpp
)
target_compile_options(tarvik_platform PUBLIC ${TARVIK_WINDOWS_FLAGS})
target_include_directories(tarvik_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarvik_platform PUBLIC tarvik_core comctl32 shell32 shlwapi ole32 advapi32 user32 gdi32)

# Everything of the program but its entry point, so the Windows tests can link it.
add_library(tarvik_program STATIC
    app/TarvikApp.cpp
    probes/CrashHistory_win.cpp
    probes/FileHelpers_win.cpp
    probes/FileVersion_win.cpp
    probes/ImportLookup_win.cpp
    probes/ModuleInspector_win.cpp
    probes/InstallVerifier_win.cpp
    probes/loaderlists/LoaderListBytes_win.cpp
    probes/loaderlists/LoaderListDecoding_win.cpp
    probes/loaderlists/LoaderListFiles_win.cpp
    probes/loaderlists/LoaderListXml_win.cpp
    probes/MachineSettings_win.cpp
    probes/NetworkHosts_win.cpp
    probes/PeFile_win.cpp
    probes/RegistryHelpers_win.cpp
    probes/SimLocator_win.cpp
    probes/SimulatorsOnMachine_win.cpp
    probes/SupportProbes_win.cpp
    probes/TitleProbes_win.cpp
    probes/SystemProbes_win.cpp
    probes/Win32DirectorySearch_win.cpp
    probes/loaderlists/XmlLiteFaultGuard_win.cpp
    report/LoaderListCapture_win.cpp
    report/ReportFile_win.cpp
    report/ReportRun_win.cpp
    repairs/FileSwap_win.cpp
    repairs/LoaderListRepair_win.cpp
    repairs/RepairRun_win.cpp
    repairs/SimulatorRunning_win.cpp
    repairs/TrustRepairs_win.cpp
    ui/AboutDlg.cpp
    ui/RepairDlg.cpp
    ui/SimVersion.cpp
    ui/TarvikDlg.cpp
    ui/TarvikDlgReport.cpp
    ui/TarvikDlgRepair.cpp
)
target_link_libraries(tarvik_program PUBLIC tarvik_platform)

add_executable(Tarvik WIN32 app/WinMain.cpp res/Tarvik.rc)
target_link_libraries(Tarvik PRIVATE tarvik_program)
target_link_options(Tarvik PRIVATE -municode ${TARVIK_STATIC_RUNTIME} $<$<CONFIG:Release>:-s>)
set_target_properties(Tarvik PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# GoogleTest from Debian's sources, built with the cross compiler.
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# The test programs' own code and GoogleTest build unoptimised, the quickest to compile (the Windows tests
# ran no slower for it: Wine's own code is most of their time); the program's code they link stays as it ships.
set(TARVIK_TEST_CODE_FLAGS -O0)
target_compile_options(gtest PRIVATE ${TARVIK_TEST_CODE_FLAGS})
target_compile_options(gtest_main PRIVATE ${TARVIK_TEST_CODE_FLAGS})

# What the tests and the demo use to prepare the machine and to work the program's windows.
add_library(tarvik_test_support STATIC
    tests/windows/WineFixture.cpp
    tests/e2e/UiDriver.cpp
    tests/e2e/ScreenCapture.cpp
)
target_include_directories(tarvik_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows
                                                      ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e)
target_compile_definitions(tarvik_test_support PUBLIC TARVIK_EXE_NAME="Tarvik.exe")
target_link_libraries(tarvik_test_support PUBLIC tarvik_program)

# Every test source reads Windows' headers, GoogleTest's and much of the standard library before a line of its
# own: parsed once a program, they are about half of each source's compile.
set(TARVIK_TEST_PRECOMPILED <windows.h> <shlobj.h> <gtest/gtest.h> <algorithm> <atomic> <functional> <optional>
                            <regex> <set> <string> <thread> <vector>)

# A test program of several sources precompiles their common headers (PRECOMPILED); for one source alone that
# would cost more than it saves.
function(tarvik_windows_test name)
    add_executable(${name} ${ARGN})
    # Through a precompiled header GCC 12 no longer takes the standard library's string copies for a system
    # header's, and warns of bounds in them that the copies never reach (its known false warnings there).
    target_compile_options(${name} PRIVATE ${TARVIK_TEST_CODE_FLAGS} -Winvalid-pch -Wno-array-bounds
                                           -Wno-stringop-overread -Wno-stringop-overflow)
    list(LENGTH ARGN source_count)
    if(source_count GREATER 1)
        target_precompile_headers(${name} PRIVATE ${TARVIK_TEST_PRECOMPILED})
    endif()
    target_link_libraries(${name} PRIVATE tarvik_test_support gtest gtest_main)
    target_link_options(${name} PRIVATE ${TARVIK_STATIC_RUNTIME})
endfunction()

file(GLOB TARVIK_WINDOWS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/*_test.cpp
                                                ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/platform/*_test.cpp)
tarvik_windows_test(windows_tests ${TARVIK_WINDOWS_TESTS})
# The accessible names are read back as a screen reader reads them.
target_link_libraries(windows_tests PRIVATE oleacc oleaut32 uuid)
include(${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/modules/PeTestModules.cmake)
# Discovery itself runs the test program, so it happens under Wine when the tests run.
# Folders with links in them are laid from the Linux side before the tests run, in every prefix of the
# session, since a test runs in whichever is free.
add_test(NAME windows.LayLinkTrees COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/wine-run.sh --each-prefix
                                           ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/lay-link-trees.sh)
set_tests_properties(windows.LayLinkTrees PROPERTIES FIXTURES_SETUP link_trees)
tarvik_suite_tests(TARGET windows_tests PREFIX windows CASE_COST 2 PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED link_trees)

# End-to-end: the real Tarvik.exe, started and worked by the UI driver.
file(GLOB TARVIK_E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/*_test.cpp)
tarvik_windows_test(e2e_tests ${TARVIK_E2E_TESTS})
# The flows hold the report to its written format; the sources are on Wine's Z: drive.
target_compile_definitions(e2e_tests PRIVATE TARVIK_DOCS_DIR="Z:${CMAKE_CURRENT_SOURCE_DIR}/docs")
add_dependencies(e2e_tests Tarvik TarvikTriage)
# Folders of 50,000 files are laid from the Linux side: Wine makes them one by one far too slowly.
add_test(NAME e2e.LayManyFiles COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/wine-run.sh --each-prefix
                                        ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/lay-many-files.sh)
set_tests_properties(e2e.LayManyFiles PROPERTIES FIXTURES_SETUP many_files)
# A flow waits up to a minute for each window it must see (UiDriver::kPatientMs), so a slow start on a busy
# machine is waited out rather than failed; a suite that hangs still ends here.
tarvik_suite_tests(TARGET e2e_tests PREFIX e2e CASE_COST 7 PROPERTIES TIMEOUT 1200 FIXTURES_REQUIRED many_files)

# Tests that read the screen run in a Wine session of their own with an Xvfb display of their own.
file(GLOB TARVIK_DISPLAY_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e_display/*_test.cpp)
tarvik_windows_test(e2e_display_tests ${TARVIK_DISPLAY_TESTS})
add_dependencies(e2e_display_tests Tarvik)
add_test(NAME e2e.OnScreen
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/wine-session.sh --display
                 ${CMAKE_CURRENT_SOURCE_DIR}/tools/wine-run.sh $<TARGET_FILE:e2e_display_tests>)
set_tests_properties(e2e.OnScreen PROPERTIES TIMEOUT 300 COST 15)

# The demo's walk-through of the program.
add_executable(Walkthrough tools/demo/Walkthrough.cpp)
target_link_libraries(Walkthrough PRIVATE tarvik_test_support)
target_link_options(Walkthrough PRIVATE -municode ${TARVIK_STATIC_RUNTIME})
add_dependencies(Walkthrough Tarvik)

# `make bench`: Tarvik against bare programs doing the same work (tests/bench/run-bench.sh).
add_executable(MinimalDialog WIN32 EXCLUDE_FROM_ALL tests/bench/MinimalDialog_win.cpp tests/bench/MinimalDialog.rc)
add_executable(MinimalDialogManifest WIN32 EXCLUDE_FROM_ALL tests/bench/MinimalDialog_win.cpp
                                                            tests/bench/MinimalDialogManifest.rc)
target_include_directories(MinimalDialogManifest PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/res
                                                         ${CMAKE_CURRENT_SOURCE_DIR}/tests/bench)
add_executable(BarePlatformDialog WIN32 EXCLUDE_FROM_ALL tests/bench/MinimalDialog_win.cpp res/Tarvik.rc)
target_compile_definitions(BarePlatformDialog PRIVATE MINIMAL_DIALOG_ID=141) # IDD_SIMVERSION
add_executable(tarvik_bench EXCLUDE_FROM_ALL tests/bench/WindowsCompare_win.cpp tests/bench/HostileInputs_win.cpp
                                            tests/bench/ChildRun_win.cpp)
# The growth lines lay their largest inputs through the tests' Linux-side helpers and lay-growth-inputs.sh,
# and list modules built beside the tests' in pe-modules/.
target_link_libraries(tarvik_bench PRIVATE tarvik_test_support)
target_compile_definitions(tarvik_bench PRIVATE TARVIK_BENCH_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/bench")
# One side of a report-growth line, or one hostile-input run, a process, started by tarvik_bench, so each
# peak working set is its own.
add_executable(report_growth EXCLUDE_FROM_ALL tests/bench/ReportGrowth_win.cpp)
target_link_libraries(report_growth PRIVATE tarvik_program)
foreach(program MinimalDialog MinimalDialogManifest BarePlatformDialog tarvik_bench report_growth)
    target_compile_options(${program} PRIVATE ${TARVIK_WINDOWS_FLAGS})
    target_link_options(${program} PRIVATE -municode ${TARVIK_STATIC_RUNTIME})
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()
add_dependencies(tarvik_bench Tarvik MinimalDialog MinimalDialogManifest BarePlatformDialog report_growth
                               pe_test_modules)

# Only Windows' own DLLs may be imported.
add_test(NAME Tarvik.ImportsOnlySystemDlls
         COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:Tarvik> -DOBJDUMP=${TARVIK_MINGW_PREFIX}-objdump
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/CheckImports.cmake)

# The support desk's reader of reports: a console program, as static as Tarvik.exe.
add_executable(TarvikTriage triage/TriageMain_win.cpp)
# The folder picker, the Documents folder and the page opened come from the program's own Windows parts.
target_link_libraries(TarvikTriage PRIVATE tarvik_program)
target_compile_options(TarvikTriage PRIVATE ${TARVIK_WINDOWS_FLAGS})
target_link_options(TarvikTriage PRIVATE -municode ${TARVIK_STATIC_RUNTIME} $<$<CONFIG:Release>:-s>)
set_target_properties(TarvikTriage PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME TarvikTriage.ImportsOnlySystemDlls
         COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:TarvikTriage> -DOBJDUMP=${TARVIK_MINGW_PREFIX}-objdump
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/CheckImports.cmake)
add_test(NAME TarvikTriage.ReadsADeskUnderWine
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/triage-desk.sh $<TARGET_FILE:TarvikTriage>)
set_tests_properties(TarvikTriage.ReadsADeskUnderWine PROPERTIES TIMEOUT 300)
