# Run by ctest, before it runs anything (a directory's TEST_INCLUDE_FILES, written by
# zorvane_test_program): declares the shares of one long test class, one share per
# `rows_per_share` of its test rows, so that a class whose table grows is run in more shares
# instead of growing into the suite's wall time. Each share is tst_x_share_k_of_n, every n-th row
# from the k-th on (ZORVANE_TEST_SHARE, tests/support/test_main.cpp).
#
# Set by the including file: cmake (ctest has no CMAKE_COMMAND), program, test, rows_per_share,
# share_seconds (how long that many rows take, roughly, on two busy cores), timeout, environment,
# list (where the rows' count is kept until the program is built again).

set(command_environment ${environment})
list(REMOVE_ITEM command_environment "")
if(EXISTS "${program}" AND (NOT EXISTS "${list}" OR "${program}" IS_NEWER_THAN "${list}"))
  execute_process(COMMAND "${cmake}" -E env ${command_environment} "${program}" "${test}" -datatags
    OUTPUT_VARIABLE rows_listed RESULT_VARIABLE listed ERROR_QUIET TIMEOUT 120)
  if(listed EQUAL 0)
    # The rows as listed, for the shares to pick theirs from without listing them again each.
    file(WRITE "${list}.rows" "${rows_listed}")
    string(REGEX MATCHALL "[^\n]+" rows_listed "${rows_listed}")
    list(LENGTH rows_listed rows)
    file(WRITE "${list}" "set(rows ${rows})\n")
  else()
    file(REMOVE "${list}" "${list}.rows")
  endif()
endif()

set(rows 0)
if(EXISTS "${list}")
  include("${list}")
endif()
if(rows GREATER 0)
  math(EXPR shares "(${rows} + ${rows_per_share} - 1) / ${rows_per_share}")
else()
  # The rows could not be read (the program is not built, or does not start): one test for the
  # whole class, which then says why.
  set(shares 1)
endif()
if(shares EQUAL 1)
  add_test("${test}" "${program}" "${test}")
  set_tests_properties("${test}" PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${environment}")
else()
  # ctest starts the tests it has no timings for by this cost, longest first: seconds, roughly.
  math(EXPR cost "${share_seconds} * ${rows} / (${shares} * ${rows_per_share})")
  foreach(share RANGE 1 ${shares})
    set(name "${test}_share_${share}_of_${shares}")
    add_test("${name}" "${program}" "${test}")
    set_tests_properties("${name}" PROPERTIES TIMEOUT ${timeout} COST ${cost}
      ENVIRONMENT "${environment};ZORVANE_TEST_SHARE=${share}/${shares};ZORVANE_TEST_ROWS=${list}.rows")
  endforeach()
endif()
