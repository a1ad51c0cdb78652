# Run by ctest through TEST_INCLUDE_FILES: registers PREFIX.Suite for each suite the program lists. The
# listing is kept beside the program until the program is built again.
# Set by the caller: program, emulator, prefix, case_cost, properties, generated.
if(NOT EXISTS "${generated}" OR "${program}" IS_NEWER_THAN "${generated}")
    execute_process(COMMAND ${emulator} "${program}" --gtest_list_tests
                    OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
    set(lines "")
    if(status EQUAL 0)
        string(REPLACE "\r" "" listing "${listing}")
        string(REPLACE "\n" ";" listing "${listing}")
        set(suite "")
        set(cases 0)
        # A suite's line is its name and a dot, unindented ("At/ScaledScreenFlow." for a parameterised
        # one); its cases follow, indented. An empty last line closes the last suite.
        foreach(line IN LISTS listing ITEMS "")
            if(line MATCHES "^  [A-Za-z0-9_/]+")
                math(EXPR cases "${cases} + 1")
                continue()
            endif()
            if(NOT suite STREQUAL "")
                math(EXPR cost "${cases} * ${case_cost}")
                string(APPEND lines "add_test([==[${prefix}.${suite}]==] \${emulator} [==[${program}]==] "
                                    "[==[--gtest_filter=${suite}.*]==])\n"
                                    "set_tests_properties([==[${prefix}.${suite}]==] PROPERTIES COST ${cost} "
                                    "\${properties})\n")
                set(suite "")
            endif()
            if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
                set(suite "${CMAKE_MATCH_1}")
                set(cases 0)
            endif()
        endforeach()
    endif()
    if(lines STREQUAL "")
        # A program that cannot list its suites is a failing test of its own, which shows its output; it is
        # listed again at the next run.
        file(REMOVE "${generated}")
        add_test("${prefix}.ListsItsSuites" ${emulator} "${program}" --gtest_list_tests)
        return()
    endif()
    file(WRITE "${generated}" "${lines}")
endif()
include("${generated}")
