# vantorium_add_gtest(<executable> LABEL <label> FILES <count>)
#   Registers a GoogleTest executable with ctest as a few shards instead of
#   one ctest test per test case: a sanitizer build of a large executable
#   takes long to start, and starting it once per test multiplied that by
#   the number of tests. Each shard runs its share of the cases (GoogleTest's
#   own sharding) in one process; ctest runs shards in parallel and shows a
#   failing shard's output, and every case's result is written to
#   <build>/test-results/<executable>-<shard>.xml, which
#   cmake/test_summary.cmake lists by name after the run.
#
#   The shard count grows with the number of test files (about ten files a
#   shard, at most eight shards), so the parallel runs stay balanced as an
#   executable grows.
set(VANTORIUM_TEST_RESULTS "${CMAKE_BINARY_DIR}/test-results")
set(VANTORIUM_TEST_MANIFEST "${CMAKE_BINARY_DIR}/test-shards.txt")
file(WRITE "${VANTORIUM_TEST_MANIFEST}" "")

# vantorium_test_result(<var> <name>)
#   Sets <var> to the path of a result file (GoogleTest's XML or a JUnit
#   report) that a test entry writes as <name>.xml, and lists it for the
#   summary. A name ending in -<number> is listed under the name before it.
function(vantorium_test_result var name)
  set(result "${VANTORIUM_TEST_RESULTS}/${name}.xml")
  file(APPEND "${VANTORIUM_TEST_MANIFEST}" "${result}\n")
  set(${var} "${result}" PARENT_SCOPE)
endfunction()

function(vantorium_add_gtest exe)
  cmake_parse_arguments(ARG "" "LABEL;FILES" "" ${ARGN})
  math(EXPR shards "(${ARG_FILES} + 9) / 10")
  if(shards GREATER 8)
    set(shards 8)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    vantorium_test_result(result "${exe}-${number}")
    add_test(NAME "${exe}/${number}of${shards}" COMMAND ${exe}
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}")
    set_tests_properties("${exe}/${number}of${shards}" PROPERTIES
      LABELS "${ARG_LABEL}"
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};GTEST_OUTPUT=xml:${result}")
  endforeach()
endfunction()
