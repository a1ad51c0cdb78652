# Native build: the core and its tests under AddressSanitizer and UBSan, plus benchmarks.
set(TARVIK_SANITIZERS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
target_compile_options(tarvik_core PRIVATE ${TARVIK_SANITIZERS})
target_link_options(tarvik_core PUBLIC ${TARVIK_SANITIZERS})

find_package(GTest REQUIRED)

file(GLOB_RECURSE TARVIK_CORE_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/core/*_test.cpp)
add_executable(core_tests ${TARVIK_CORE_TESTS})
# The tests' own code is left uninstrumented: the core they call is, and instrumenting the tests' tables and
# macros doubled the build's time without finding anything in the core.
target_compile_options(core_tests PRIVATE -Wall -Wextra)
target_link_libraries(core_tests PRIVATE tarvik_core GTest::gtest GTest::gtest_main)
# Some tests hold the code to what the repository's documents say.
target_compile_definitions(core_tests PRIVATE TARVIK_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
# Some tests run tarvik-triage as the support desk does, in a process of its own.
target_compile_definitions(core_tests PRIVATE TARVIK_TRIAGE_PROGRAM="$<TARGET_FILE:tarvik-triage>")
add_dependencies(core_tests tarvik-triage)
# GoogleTest's header, read by every test source, is parsed once.
target_precompile_headers(core_tests PRIVATE <gtest/gtest.h> <string> <vector> <map>)
# A suite a process: most cases take less time than a sanitizer build's start.
tarvik_suite_tests(TARGET core_tests PREFIX core)

find_package(benchmark QUIET)
if(benchmark_FOUND)
    file(GLOB TARVIK_BENCHMARKS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/bench/*_bench.cpp)
    # `make bench`: the core's sources built again without sanitizers, so the figures are those of the real code.
    get_target_property(tarvik_core_sources tarvik_core SOURCES)
    add_library(tarvik_core_release STATIC EXCLUDE_FROM_ALL ${tarvik_core_sources})
    target_include_directories(tarvik_core_release PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_options(tarvik_core_release PRIVATE -O2)
    target_link_libraries(tarvik_core_release PUBLIC Threads::Threads)
    # `make lint` reads each source's command from the core's own build, once.
    set_target_properties(tarvik_core_release PROPERTIES EXPORT_COMPILE_COMMANDS OFF)
    add_executable(core_benchmarks EXCLUDE_FROM_ALL ${TARVIK_BENCHMARKS})
    target_compile_options(core_benchmarks PRIVATE -O2)
    target_link_libraries(core_benchmarks PRIVATE tarvik_core_release benchmark::benchmark benchmark::benchmark_main)
endif()
# `make bench`: the dll.xml section against a bare read, from the same sources without sanitizers.
add_executable(bench_loader_list EXCLUDE_FROM_ALL tests/bench/LoaderListCompare.cpp report/LoaderListText.cpp
                                 report/ReportEncoding.cpp core/TextFormat.cpp core/Utf8.cpp
                                 probes/loaderlists/LoaderListCharacters.cpp checks/formats/LenientLoaderList.cpp
                                 checks/formats/LoaderListDocument.cpp)
target_include_directories(bench_loader_list PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(bench_loader_list PRIVATE -O2)

# `make triage`: the support desk's program, release code without sanitizers.
# At -O3, as the Windows release builds are.
add_executable(tarvik-triage triage/TriageMain.cpp ${TARVIK_TRIAGE_SOURCES} checks/common/ProblemSentences.cpp
                             report/ReportEncoding.cpp core/TextFormat.cpp core/Utf8.cpp)
target_include_directories(tarvik-triage PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(tarvik-triage PRIVATE -O3 -Wall -Wextra)
target_link_libraries(tarvik-triage PRIVATE Threads::Threads)

# `make bench`: tarvik-triage over a desk of reports against a bare read of the same bytes.
add_executable(bench_triage EXCLUDE_FROM_ALL tests/bench/TriageCompare.cpp)
target_include_directories(bench_triage PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(bench_triage PRIVATE -O2)
add_dependencies(bench_triage tarvik-triage)

# `make demo` and the page's test: a desk of made-up reports composed by the real report composer.
add_executable(triage_demo_desk tests/triage/DemoDesk.cpp)
target_link_libraries(triage_demo_desk PRIVATE tarvik_core)
# The page drawn by headless Chromium at phone, laptop and wide widths with a filter applied, and the JSON Lines
# read by SQLite with the query docs/triage.md gives; each skips (77) where its tool is missing.
add_test(NAME triage.page COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/triage/page-check.sh
         $<TARGET_FILE:tarvik-triage> $<TARGET_FILE:triage_demo_desk>)
add_test(NAME triage.jsonl-query COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/triage/jsonl-query.sh
         $<TARGET_FILE:tarvik-triage> $<TARGET_FILE:triage_demo_desk> ${CMAKE_CURRENT_SOURCE_DIR}/docs/triage.md)
set_tests_properties(triage.page triage.jsonl-query PROPERTIES SKIP_RETURN_CODE 77)

# The fuzz targets: replays of their committed corpora here, the libFuzzer programs in the clang build.
include(${CMAKE_CURRENT_LIST_DIR}/Fuzz.cmake)
