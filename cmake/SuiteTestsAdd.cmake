# Run by ctest as it loads the tests (see SuiteTests.cmake): lists the suites
# of ${suite_exe} and adds an entry for each.

if(NOT EXISTS "${suite_exe}")
  add_test("${suite_target}_NOT_BUILT" "${suite_exe}")
  return()
endif()

if(NOT EXISTS "${suite_list}" OR "${suite_exe}" IS_NEWER_THAN "${suite_list}")
  execute_process(COMMAND "${suite_exe}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listing_result
    TIMEOUT 60)
  if(NOT listing_result EQUAL 0)
    file(REMOVE "${suite_list}")
    add_test("${suite_prefix}LISTING_FAILED" "${suite_exe}" --gtest_list_tests)
    set_tests_properties("${suite_prefix}LISTING_FAILED" PROPERTIES ENVIRONMENT "${suite_environment}")
    return()
  endif()
  # A suite's line starts in the first column and ends with its dot (before
  # a comment on the type of a typed suite); its cases follow indented.
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  string(REPLACE ";" "\n" suites_text "${suites}")
  file(WRITE "${suite_list}" "${suites_text}\n")
endif()

file(STRINGS "${suite_list}" suites)
foreach(suite IN LISTS suites)
  if(suite MATCHES "Child$")
    continue()
  endif()
  add_test("${suite_prefix}${suite}" "${suite_exe}" "--gtest_filter=${suite}.*")
  set_tests_properties("${suite_prefix}${suite}" PROPERTIES ENVIRONMENT "${suite_environment}")
endforeach()
