# The include check on a tree that breaks each of its rules once: each
# break must be reported, and nothing else.
#   cmake -P cmake/include-probes/run.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -DRULES=${CMAKE_CURRENT_LIST_DIR}/rules.cmake
          -P "${CMAKE_CURRENT_LIST_DIR}/../check_includes.cmake"
  RESULT_VARIABLE result ERROR_VARIABLE report OUTPUT_VARIABLE report_out)
string(APPEND report "${report_out}")
set(expected
  "libs/low/quoted.cpp includes \"high/core/inner.h\" (libs/high/core/inner.h)"
  "libs/low/angle.cpp includes \"high/core/inner.h\" (libs/high/core/inner.h)"
  "libs/low/header.hpp includes \"high/core/inner.h\" (libs/high/core/inner.h)"
  "libs/low/relative.cpp includes \"../high/core/inner.h\": spell it from the include root"
  "libs/high/core/upward.cpp includes \"high/api/outer.h\" (libs/high/api/outer.h)"
  "libs/high/stray/stray.cpp (folder \"stray\" of high)"
  "libs/high/api/door.cpp includes \"low/own/door.h\" (libs/low/own/door.h)")
set(failures "")
if(result EQUAL 0)
  string(APPEND failures "the check passed a tree that breaks its rules\n")
endif()
foreach(line IN LISTS expected)
  string(FIND "${report}" "${line}" at)
  if(at EQUAL -1)
    string(APPEND failures "not reported: ${line}\n")
  endif()
endforeach()
foreach(fine "outer.h includes" "top.cpp" "low_test.cpp" "own_use.cpp")
  string(FIND "${report}" "${fine}" at)
  if(NOT at EQUAL -1)
    string(APPEND failures "reported although allowed: ${fine}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}The check said:\n${report}")
endif()
message(STATUS "include check probes: every kind of break is caught")
