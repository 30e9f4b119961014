#pragma once

// The savepoint unit every multi-statement write runs in:
//
//   return run_atomic(conn, [&]() -> std::expected<void, StorageError> { ... });
//
// The body runs inside "SAVEPOINT storage_atomic"; success releases it, an
// error rolls the body's writes back and is returned. Outside a transaction
// the savepoint is a transaction of its own; inside one it nests, and the
// outer COMMIT or ROLLBACK decides.
#include <expected>
#include <type_traits>
#include <utility>

#include "storage/connection.h"
#include "storage/error.h"

namespace storage {

namespace detail {
std::expected<void, StorageError> open_savepoint(Connection& conn);
std::expected<void, StorageError> release_savepoint(Connection& conn);
// Rolls back to and releases the savepoint; a failure is only logged.
void abandon_savepoint(Connection& conn);
}  // namespace detail

template <typename Body>
std::invoke_result_t<Body&> run_atomic(Connection& conn, Body&& body) {
  if (auto opened = detail::open_savepoint(conn); !opened) {
    return std::unexpected(std::move(opened).error());
  }
  auto result = body();
  if (!result) {
    detail::abandon_savepoint(conn);
    return result;
  }
  if (auto released = detail::release_savepoint(conn); !released) {
    return std::unexpected(std::move(released).error());
  }
  return result;
}

}  // namespace storage
