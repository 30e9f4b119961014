# The include check: a component may include only its own headers and those
# of the components it links (DEPS); its tests may also include those of
# their TEST_DEPS (fakes: tests/fakes/, <component>_testing: that component's
# test helpers and headers). Includes are rooted at libs/, so one include
# path reaches every component and the compiler cannot enforce this itself;
# cmake/check_includes.cmake does, as the ctest test `include_layers`.
#
# vantorium_declare_layer(<folder> <target> <dir> DEPS <targets>... TEST_DEPS <targets>...)
#   Records a component's folder and its declared dependencies.
# vantorium_add_include_check()
#   Writes the recorded rules and registers the check; called once, after
#   every component is declared.
function(vantorium_declare_layer folder target dir)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  string(JOIN " " deps ${ARG_DEPS})
  string(JOIN " " test_deps ${ARG_TEST_DEPS})
  set_property(GLOBAL APPEND PROPERTY VANTORIUM_LAYERS "${folder}")
  string(CONCAT rules "set(TARGET_${target} ${folder})\nset(DIR_${folder} \"${dir}\")\n"
    "set(DEPS_${folder} ${deps})\nset(TEST_DEPS_${folder} ${test_deps})\n")
  set_property(GLOBAL APPEND_STRING PROPERTY VANTORIUM_LAYER_RULES "${rules}")
endfunction()

function(vantorium_add_include_check)
  get_property(layers GLOBAL PROPERTY VANTORIUM_LAYERS)
  get_property(rules GLOBAL PROPERTY VANTORIUM_LAYER_RULES)
  string(JOIN " " layers_text ${layers})
  set(file "${CMAKE_BINARY_DIR}/include_layers.cmake")
  file(WRITE "${file}" "set(LAYERS ${layers_text})\n${rules}")
  add_test(NAME include_layers
    COMMAND "${CMAKE_COMMAND}" -DRULES=${file} -P "${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake")
  set_tests_properties(include_layers PROPERTIES LABELS layers)
endfunction()
