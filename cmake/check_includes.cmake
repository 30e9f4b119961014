# Fails when a component includes a header of a component it does not
# declare as a dependency (see IncludeLayers.cmake for the rules).
#   cmake -DRULES=<build>/include_layers.cmake -P cmake/check_includes.cmake
cmake_minimum_required(VERSION 3.25)
include("${RULES}")

# The component folders a list of declared targets grants: a component's
# target grants its folder; <component>_testing grants the folder and its
# test helpers ("libs/<folder>/tests"); fakes grants "tests/fakes".
function(granted out)
  set(grants "")
  foreach(dep IN LISTS ARGN)
    string(REGEX REPLACE "_testing$" "" base "${dep}")
    if(DEFINED TARGET_${base})
      list(APPEND grants "${TARGET_${base}}")
      if(NOT base STREQUAL dep)
        list(APPEND grants "libs/${TARGET_${base}}/tests")
      endif()
    elseif(dep STREQUAL "fakes")
      list(APPEND grants "tests/fakes")
    endif()
  endforeach()
  set(${out} "${grants}" PARENT_SCOPE)
endfunction()

# The include's owner: "libs/X/tests" or "tests/fakes" for test helpers, the
# component folder X for "X/...", empty for anything else (third-party).
function(owner_of include out)
  set(owner "")
  if(include MATCHES "^libs/([^/]+)/tests/")
    set(owner "libs/${CMAKE_MATCH_1}/tests")
  elseif(include MATCHES "^tests/fakes/")
    set(owner "tests/fakes")
  elseif(include MATCHES "^(libs|tests)/")
    set(owner "${CMAKE_MATCH_1}")
  elseif(include MATCHES "^([^/]+)/" AND CMAKE_MATCH_1 IN_LIST LAYERS)
    set(owner "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${owner}" PARENT_SCOPE)
endfunction()

set(violations "")
foreach(layer IN LISTS LAYERS)
  set(dir "${DIR_${layer}}")
  granted(library_grants ${DEPS_${layer}})
  granted(test_grants ${TEST_DEPS_${layer}})
  set(library_allowed ${layer} ${library_grants})
  set(test_allowed ${library_allowed} ${test_grants} "libs/${layer}/tests")

  file(GLOB_RECURSE files "${dir}/*.h" "${dir}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH relative "${dir}" "${file}")
    if(relative MATCHES "^tests/")
      set(allowed ${test_allowed})
    else()
      set(allowed ${library_allowed})
    endif()
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" include "${line}")
      owner_of("${include}" owner)
      if(owner AND NOT owner IN_LIST allowed)
        string(APPEND violations "  libs/${layer}/${relative} includes \"${include}\"\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes of components not declared as dependencies "
    "(add the component to DEPS, or TEST_DEPS for tests, or drop the include):\n${violations}")
endif()
message(STATUS "include layers: every include is of a declared dependency")
