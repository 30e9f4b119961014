# Precompiled headers. Our sources are small; a translation unit spent most
# of its parse on the standard library headers that nearly every one
# includes (about four fifths of its preprocessed lines), and in tests on
# GoogleTest's. Those are parsed once per build instead.
#
# nlohmann json and {fmt} are left out on measurement: a precompiled header
# still costs every unit that loads it the header's deferred template
# instantiations (json's are a third of its parse), and only about a quarter
# of the units include them, so every other unit would pay for the few.
#
# Two headers serve the whole build: quor-core's library precompiles the
# library set and every other component library reuses it; quor-core's tests
# precompile the test set and every other test target reuses that. Reuse
# needs the same compile flags and definitions, which the consumers have by
# linking quor-core (and GoogleTest for tests).
#
# vantorium_precompile(<target> LIBRARY|TEST)
set(VANTORIUM_PCH_LIBRARY
  <algorithm> <array> <chrono> <cstdint> <expected> <filesystem> <functional>
  <map> <memory> <mutex> <optional> <span> <string> <string_view> <utility>
  <variant> <vector>)
set(VANTORIUM_PCH_TEST ${VANTORIUM_PCH_LIBRARY} <gtest/gtest.h>)

function(vantorium_precompile target kind)
  if(kind STREQUAL "LIBRARY")
    set(owner quor_core)
  else()
    set(owner quor_core_tests)
  endif()
  if(target STREQUAL owner)
    target_precompile_headers(${target} PRIVATE ${VANTORIUM_PCH_${kind}})
  else()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()
