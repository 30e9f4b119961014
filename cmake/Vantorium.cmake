# Shared helpers for the component libraries.
#
# vantorium_component(<name> [DEPS <targets>...])
#   Builds libs/<name>/ as one static library from every .cpp beside the
#   CMakeLists (recursively, tests/ excluded). Includes are rooted at libs/.
#   When libs/<name>/tests/ exists, its .cpp files become <name>_tests,
#   registered with ctest under the label <name>.
#
# Sources are globbed so that parallel work on one component never fights
# over a source list.
function(vantorium_component name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER srcs EXCLUDE REGEX "${dir}/tests/")
  string(REPLACE "-" "_" target "${name}")
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/libs" "${CMAKE_BINARY_DIR}/generated")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(VANTORIUM_TESTS AND EXISTS "${dir}/tests")
    file(GLOB_RECURSE test_srcs CONFIGURE_DEPENDS "${dir}/tests/*.cpp")
    if(test_srcs)
      add_executable(${target}_tests ${test_srcs})
      target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
      target_include_directories(${target}_tests PRIVATE "${CMAKE_SOURCE_DIR}")
      # Listing the tests of a sanitizer build on a busy machine can take
      # longer than the default five seconds.
      gtest_discover_tests(${target}_tests
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${name}
        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}")
    endif()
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
endfunction()
