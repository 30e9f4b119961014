#pragma once

// One locked storage step: takes the connection's lock, runs one repository
// call (or one run_atomic unit, or one transaction) and releases the lock
// before anything else happens, also on failure. A storage failure, a
// poisoned lock included, comes back as ApiError::from_storage.
//
//   auto project = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
//     return storage::repos::get_project(conn, id);
//   }));
//
// Never call it while waiting on anything, and never nest it.
#include <expected>
#include <type_traits>
#include <utility>

#include "engine/base/api_error.h"
#include "quor-core/try.h"
#include "storage/shared_connection.h"
#include "storage/transaction.h"

namespace engine {

// A storage result as the engine answers it: the value, or the failure as
// ApiError::from_storage. For storage calls that take their lock themselves.
template <typename T>
std::expected<T, ApiError> from_storage(std::expected<T, storage::StorageError> result) {
  if (!result) return std::unexpected(ApiError::from_storage(result.error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return *std::move(result);
  }
}

template <typename Fn>
using DbStepValue = typename std::invoke_result_t<Fn&, storage::Connection&>::value_type;

template <typename Fn>
std::expected<DbStepValue<Fn>, ApiError> with_db(const storage::SharedConnection& db, Fn&& fn) {
  using StepResult = std::invoke_result_t<Fn&, storage::Connection&>;
  StepResult result = [&]() -> StepResult {
    auto lock = TRY(db.lock());
    return fn(*lock);
  }();
  return from_storage(std::move(result));
}

// The one way to read: a reader connection of its own (never the writer's
// lock, so no write holds it up) and `fn` inside one read transaction, so
// every query of it sees the same committed state. `fn` returns
// std::expected<T, ApiError> (its storage steps through from_storage); it
// only reads (the connection is read-only), and nothing in it waits on
// anything else.
//
//   auto rows = TRY(read_db(engine.db(), [&](storage::Connection& conn) {
//     return from_storage(read_board(conn, engine, id));
//   }));
template <typename Fn>
std::invoke_result_t<Fn&, storage::Connection&> read_db(const storage::SharedConnection& db,
                                                        Fn&& fn) {
  auto reader = TRY(from_storage(db.read()));
  auto transaction = TRY(from_storage(storage::Transaction::begin(*reader)));
  auto read = fn(*reader);
  if (read) TRY(from_storage(transaction.commit()));
  return read;
}

// A write's unit of work: takes the writer's lock once and runs `fn` inside
// one transaction that holds the database's write lock from its start
// (BEGIN IMMEDIATE), so what `fn` reads still holds when it writes. Commits
// when `fn` succeeds; rolls everything back when it fails. `fn` returns
// std::expected<T, ApiError>; nothing in it waits on anything else (a long
// import writes batch by batch, one write_db each, so reads and other
// writes get their turn between them).
//
//   auto id = TRY(write_db(engine.db(), [&](storage::Connection& conn) {
//     return from_storage(repos::insert_keyword(conn, ...));
//   }));
template <typename Fn>
std::invoke_result_t<Fn&, storage::Connection&> write_db(const storage::SharedConnection& db,
                                                         Fn&& fn) {
  auto lock = TRY(from_storage(db.lock()));
  auto transaction = TRY(from_storage(storage::Transaction::begin_immediate(*lock)));
  auto written = fn(*lock);
  if (written) TRY(from_storage(transaction.commit()));
  return written;
}

}  // namespace engine
