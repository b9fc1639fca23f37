# One ctest entry per test suite: <prefix><suite> runs that suite's cases in
# one process (--gtest_filter=<suite>.*). A process per case would spend most
# of the run starting processes and checking leaks at their exit.
#
# The suites are listed when ctest runs (--gtest_list_tests, again only when
# the executable is newer than the kept list), so a test program that cannot
# list its cases shows as a failing entry, not as a broken build. Suites named
# *Child are the cases a test starts in a second process: not tests of their
# own.

set(QUELT_SUITE_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/SuiteTestsAdd.cmake)

# Adds the entries of test executable <target>, each with <environment> (a
# list of NAME=value).
function(quelt_suite_tests target prefix environment)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(suite_exe [==[$<TARGET_FILE:${target}>]==])
set(suite_target [==[${target}]==])
set(suite_prefix [==[${prefix}]==])
set(suite_list [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt]==])
set(suite_environment [==[${environment}]==])
include([==[${QUELT_SUITE_TESTS_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
