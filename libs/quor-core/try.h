#pragma once

// Error propagation for functions returning std::expected.
//
//   auto project = TRY(load_project(conn, id));
//
// evaluates the expression; on error it returns the error (converted to the
// enclosing function's error type) from the enclosing function, otherwise it
// yields the value. Works for std::expected<void, E> too. A GNU statement
// expression, written with __extension__ so -Wpedantic stays quiet.
#include <expected>
#include <utility>

#define TRY(...)                                              \
  __extension__({                                             \
    auto&& try_result_ = (__VA_ARGS__);                       \
    if (!try_result_) [[unlikely]]                            \
      return std::unexpected(std::move(try_result_).error()); \
    std::move(try_result_).value();                           \
  })
