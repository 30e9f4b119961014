# The include check: a layer (a component under libs/, the desktop's
# webview/ and shell/, a tool under tools/, the tests' fakes in tests/fakes/,
# the benchmarks in bench/) may include only its own headers
# and those of the layers it links (DEPS); its tests may also include those
# of their TEST_DEPS (<component>_testing: that component's test helpers and
# headers). Inside a layer, folder rules may
# say which of its folders each folder may include. One include path reaches
# every layer, so the compiler cannot enforce this itself; a layer's own/
# folder is open to that layer and its tests alone.
# cmake/check_includes.cmake does, as the ctest test `include_layers`, for
# every spelling of an include: quoted, in angle brackets, or relative to
# the including file (a spelling with ".." is refused in itself).
#
# vantorium_declare_layer(<name> <target> <dir> [TESTS <dir>] DEPS <targets>...
#                         TEST_DEPS <targets>...)
#   Records a layer's folder (its tests in <dir>/tests unless TESTS says
#   otherwise) and its declared dependencies.
# vantorium_folder_rules(<name> <folder> [DEPS <folders>...])
#   Files in <folder> of layer <name> ("." for the layer's own top folder)
#   may include their own folder's headers and those of DEPS only. A layer
#   with folder rules needs a rule for every folder that holds sources.
# vantorium_add_include_check()
#   Writes the recorded rules and registers the check and the check's own
#   test; called once, after every layer is declared.
function(vantorium_declare_layer name target dir)
  cmake_parse_arguments(ARG "" "TESTS" "DEPS;TEST_DEPS" ${ARGN})
  if(NOT ARG_TESTS)
    set(ARG_TESTS "${dir}/tests")
  endif()
  set_property(GLOBAL APPEND PROPERTY VANTORIUM_LAYERS "${name}")
  set_property(GLOBAL PROPERTY VANTORIUM_LAYER_TARGET_${target} "${name}")
  set_property(GLOBAL PROPERTY VANTORIUM_LAYER_DIR_${name} "${dir}")
  set_property(GLOBAL PROPERTY VANTORIUM_LAYER_TESTS_${name} "${ARG_TESTS}")
  set_property(GLOBAL PROPERTY VANTORIUM_LAYER_DEPS_${name} "${ARG_DEPS}")
  set_property(GLOBAL PROPERTY VANTORIUM_LAYER_TEST_DEPS_${name} "${ARG_TEST_DEPS}")
endfunction()

function(vantorium_folder_rules name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VANTORIUM_LAYER_FOLDERS_${name} "${folder}")
  set_property(GLOBAL PROPERTY VANTORIUM_FOLDER_DEPS_${name}_${folder} "${ARG_DEPS}")
endfunction()

# The folders a list of declared targets grants: a layer's target grants
# its folder; <component>_testing grants the folder and its test helpers.
# Other targets (third-party) grant nothing.
function(_vantorium_grants out)
  set(grants "")
  foreach(dep IN LISTS ARGN)
    string(REGEX REPLACE "_testing$" "" base "${dep}")
    get_property(layer GLOBAL PROPERTY VANTORIUM_LAYER_TARGET_${base})
    if(layer)
      get_property(dir GLOBAL PROPERTY VANTORIUM_LAYER_DIR_${layer})
      list(APPEND grants "${dir}")
      if(NOT base STREQUAL dep)
        get_property(tests GLOBAL PROPERTY VANTORIUM_LAYER_TESTS_${layer})
        list(APPEND grants "${tests}")
      endif()
    endif()
  endforeach()
  set(${out} "${grants}" PARENT_SCOPE)
endfunction()

# Writes the rules in the form check_includes.cmake reads (see there).
function(vantorium_write_include_rules file)
  get_property(layers GLOBAL PROPERTY VANTORIUM_LAYERS)
  set(rules "set(SOURCE_ROOT \"${CMAKE_SOURCE_DIR}\")\n")
  string(APPEND rules "set(INCLUDE_ROOTS \"${CMAKE_SOURCE_DIR}/libs\" "
    "\"${CMAKE_SOURCE_DIR}/apps/desktop\" \"${CMAKE_SOURCE_DIR}\")\n")
  string(APPEND rules "set(LAYERS ${layers})\n")
  foreach(layer IN LISTS layers)
    get_property(dir GLOBAL PROPERTY VANTORIUM_LAYER_DIR_${layer})
    get_property(tests GLOBAL PROPERTY VANTORIUM_LAYER_TESTS_${layer})
    get_property(deps GLOBAL PROPERTY VANTORIUM_LAYER_DEPS_${layer})
    get_property(test_deps GLOBAL PROPERTY VANTORIUM_LAYER_TEST_DEPS_${layer})
    _vantorium_grants(grants ${deps})
    _vantorium_grants(test_grants ${test_deps})
    string(APPEND rules "set(DIR_${layer} \"${dir}\")\nset(TESTS_${layer} \"${tests}\")\n"
      "set(GRANTS_${layer} \"${grants}\")\nset(TEST_GRANTS_${layer} \"${test_grants}\")\n")
    get_property(folders GLOBAL PROPERTY VANTORIUM_LAYER_FOLDERS_${layer})
    if(folders)
      string(APPEND rules "set(FOLDERS_${layer} \"${folders}\")\n")
      foreach(folder IN LISTS folders)
        get_property(folder_deps GLOBAL PROPERTY VANTORIUM_FOLDER_DEPS_${layer}_${folder})
        string(APPEND rules "set(\"FOLDER_DEPS_${layer}_${folder}\" \"${folder_deps}\")\n")
      endforeach()
    endif()
  endforeach()
  file(WRITE "${file}" "${rules}")
endfunction()

function(vantorium_add_include_check)
  set(file "${CMAKE_BINARY_DIR}/include_layers.cmake")
  vantorium_write_include_rules("${file}")
  add_test(NAME include_layers
    COMMAND "${CMAKE_COMMAND}" -DRULES=${file} -P "${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake")
  # The check itself, on a small tree that breaks each rule once.
  add_test(NAME include_layers_probes
    COMMAND "${CMAKE_COMMAND}" -P "${CMAKE_SOURCE_DIR}/cmake/include-probes/run.cmake")
  set_tests_properties(include_layers include_layers_probes PROPERTIES LABELS layers)
endfunction()
