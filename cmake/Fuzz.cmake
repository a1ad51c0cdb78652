# Fuzz targets of the core's input readers: tests/fuzz/<Unit>_fuzz.cpp with its seed corpus in
# tests/fuzz/corpus/<Unit>/. With TARVIK_FUZZ (clang) each becomes a libFuzzer program for `make fuzz`;
# otherwise it is linked with a replay main and its committed corpus runs once as a ctest test.
# A new target is one more name here.
set(TARVIK_FUZZ_TARGETS
    LoaderListText
    ReportEncoding
    TextFormat
    Paths
    FolderCounter
    LoaderListDocument
    LenientLoaderList
    LoaderListRewrite
    TriageReport
    PeImage
    TrustSection
    SideBySide
    WerReport
    UserCfgOpt
)

option(TARVIK_FUZZ "Build the libFuzzer programs (needs clang)" OFF)
set(TARVIK_FUZZ_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz)

if(TARVIK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TARVIK_FUZZ needs clang for libFuzzer, not ${CMAKE_CXX_COMPILER_ID}")
    endif()
    # Coverage feedback from the core itself, not only from the fuzz programs.
    target_compile_options(tarvik_core PRIVATE -fsanitize=fuzzer-no-link)
    add_custom_target(fuzzers)
    foreach(target IN LISTS TARVIK_FUZZ_TARGETS)
        add_executable(${target}_fuzz ${TARVIK_FUZZ_DIR}/${target}_fuzz.cpp)
        target_compile_options(${target}_fuzz PRIVATE -fsanitize=fuzzer ${TARVIK_SANITIZERS} -Wall -Wextra)
        target_link_options(${target}_fuzz PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${target}_fuzz PRIVATE tarvik_core)
        add_dependencies(fuzzers ${target}_fuzz)
    endforeach()
    # The run script reads the names from here, so this list stays the only one.
    list(JOIN TARVIK_FUZZ_TARGETS "\n" fuzz_target_lines)
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${fuzz_target_lines}\n")
else()
    add_library(fuzz_replay_main OBJECT ${TARVIK_FUZZ_DIR}/ReplayMain.cpp)
    target_compile_options(fuzz_replay_main PRIVATE ${TARVIK_SANITIZERS} -Wall -Wextra)
    foreach(target IN LISTS TARVIK_FUZZ_TARGETS)
        add_executable(${target}_fuzz ${TARVIK_FUZZ_DIR}/${target}_fuzz.cpp $<TARGET_OBJECTS:fuzz_replay_main>)
        target_compile_options(${target}_fuzz PRIVATE ${TARVIK_SANITIZERS} -Wall -Wextra)
        target_link_libraries(${target}_fuzz PRIVATE tarvik_core)
        add_test(NAME fuzz.replay.${target} COMMAND ${target}_fuzz ${TARVIK_FUZZ_DIR}/corpus/${target})
    endforeach()
endif()
