#pragma once

// The set-up steps of a benchmark cannot fail quietly: a failure ends the
// program.
#include <cstdlib>
#include <expected>
#include <iostream>
#include <type_traits>
#include <utility>

namespace bench {

template <typename T, typename E>
T must_ok(std::expected<T, E> result) {
  if (!result) {
    std::cerr << "benchmark set-up failed\n";
    std::abort();
  }
  if constexpr (!std::is_void_v<T>) return *std::move(result);
}

}  // namespace bench
