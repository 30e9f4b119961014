# Shared helpers for the component libraries.
#
# vantorium_component(<name> [DEPS <targets>...] [TEST_DEPS <targets>...])
#   Builds libs/<name>/ as one static library from every .cpp beside the
#   CMakeLists (recursively, tests/ excluded). Includes are rooted at libs/.
#   Under libs/<name>/tests/, the *_test.cpp files become <name>_tests,
#   registered with ctest under the label <name>; the other .cpp files there
#   (fixtures, fake answers, page builders) become the helper library
#   <name>_testing, which <name>_tests links and which another component's
#   tests may name in TEST_DEPS. No target compiles another one's sources.
#
# Sources are globbed so that parallel work on one component never fights
# over a source list.
include("${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/TestShards.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/IncludeLayers.cmake")

function(vantorium_component name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER srcs EXCLUDE REGEX "^${dir}/tests/")
  string(REPLACE "-" "_" target "${name}")
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/libs" "${CMAKE_BINARY_DIR}/generated")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  vantorium_precompile(${target} LIBRARY)
  vantorium_declare_layer(${name} ${target} "${dir}" DEPS ${ARG_DEPS} TEST_DEPS ${ARG_TEST_DEPS})

  if(NOT VANTORIUM_TESTS OR NOT EXISTS "${dir}/tests")
    return()
  endif()
  file(GLOB_RECURSE test_srcs CONFIGURE_DEPENDS "${dir}/tests/*.cpp")
  set(helper_srcs ${test_srcs})
  list(FILTER test_srcs INCLUDE REGEX "_test\\.cpp$")
  list(FILTER helper_srcs EXCLUDE REGEX "_test\\.cpp$")
  set(test_base ${target})
  if(helper_srcs)
    add_library(${target}_testing STATIC ${helper_srcs})
    target_include_directories(${target}_testing PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target}_testing PUBLIC ${target} ${ARG_TEST_DEPS} GTest::gmock)
    vantorium_precompile(${target}_testing TEST)
    set(test_base ${target}_testing)
  endif()
  if(test_srcs)
    add_executable(${target}_tests ${test_srcs})
    target_link_libraries(${target}_tests PRIVATE ${test_base} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    target_include_directories(${target}_tests PRIVATE "${CMAKE_SOURCE_DIR}")
    vantorium_precompile(${target}_tests TEST)
    list(LENGTH test_srcs test_files)
    vantorium_add_gtest(${target}_tests LABEL ${name} FILES ${test_files})
  endif()
endfunction()

# vantorium_embed(<target> <symbol> <file>)
#   Compiles <file> into <target> as `extern const std::string_view <symbol>`
#   (namespace-qualified symbols allowed: "quor_core::data::scoring_tables").
function(vantorium_embed target symbol file)
  string(MAKE_C_IDENTIFIER "${symbol}" ident)
  set(out "${CMAKE_BINARY_DIR}/generated/embed/${ident}.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${out} -DSYMBOL=${symbol}
            -P "${CMAKE_SOURCE_DIR}/cmake/embed.cmake"
    DEPENDS "${file}" "${CMAKE_SOURCE_DIR}/cmake/embed.cmake"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
  # The generated file includes nothing heavy; the component's precompiled
  # header would only slow it. Every generated file names its bytes alike,
  # so none joins a unity batch.
  set_source_files_properties("${out}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON
                              SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
