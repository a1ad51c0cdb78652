# One ctest test for each GoogleTest suite of a test program, not one for each case: under emulation a start
# of a Windows test program costs more than most of its cases, and so does a start of a sanitizer build. The
# suites are read from the program's own --gtest_list_tests when ctest starts (for Windows programs under
# Wine, in the session's prefix), so every case the program holds runs, whatever its source looks like.
#   tarvik_suite_tests(TARGET t PREFIX p [CASE_COST seconds] [PROPERTIES name value ...])
# Each suite becomes the test p.Suite. CASE_COST, a case's usual time, makes each suite's COST, so that
# on a machine without earlier timings ctest still starts the longest suites first.
function(tarvik_suite_tests)
    cmake_parse_arguments(arg "" "TARGET;PREFIX;CASE_COST" "PROPERTIES" ${ARGN})
    if(NOT arg_CASE_COST)
        set(arg_CASE_COST 1)
    endif()
    set(listing_script ${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}_suites.cmake)
    # Bracket arguments keep paths and properties as they stand, whatever characters they hold.
    set(properties "")
    foreach(item IN LISTS arg_PROPERTIES)
        string(APPEND properties " [==[${item}]==]")
    endforeach()
    set(emulator "")
    foreach(item IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
        string(APPEND emulator " [==[${item}]==]")
    endforeach()
    file(GENERATE OUTPUT ${listing_script} CONTENT
"set(program [==[$<TARGET_FILE:${arg_TARGET}>]==])
set(emulator${emulator})
set(prefix [==[${arg_PREFIX}]==])
set(case_cost ${arg_CASE_COST})
set(properties${properties})
set(generated [==[${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}_suite_tests.cmake]==])
include([==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/SuiteTestsAtRun.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${listing_script})
endfunction()
