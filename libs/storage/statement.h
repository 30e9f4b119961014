#pragma once

// A prepared statement. Parameters are bound by position (?1, ?2, ...) from
// the arguments of start/execute/query_*; a statement is never built from
// input. A statement must not outlive its connection.
//
//   auto n = TRY(conn.execute("UPDATE jobs SET state = ?2 WHERE id = ?1", id, "queued"));
//   auto rows = TRY(stmt.query_all(map_project_row));
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "quor-core/time.h"
#include "quor-core/try.h"
#include "storage/enum_column.h"
#include "storage/error.h"
#include "storage/row.h"
#include "storage/values.h"

struct sqlite3_stmt;

namespace storage {

class StatementCache;

// The value type a row mapper (const Row&) -> std::expected<T, StorageError>
// produces.
template <typename Map>
using Mapped = typename std::invoke_result_t<Map&, const Row&>::value_type;

class Statement {
 public:
  // `cache` is where a cached statement goes back to when dropped; nullptr
  // finalises it instead.
  Statement(sqlite3_stmt* stmt, StatementCache* cache) noexcept : stmt_(stmt), cache_(cache) {}
  Statement(Statement&& other) noexcept
      : stmt_(std::exchange(other.stmt_, nullptr)), cache_(other.cache_) {}
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Resets the statement and binds `args` to ?1, ?2, ... in order. Bindable:
  // integers, bool, double, text (anything convertible to std::string_view),
  // std::span<const std::byte>, quor_core::TimePoint (as milliseconds), a
  // ColumnEnum (as its text), std::optional of these and std::nullopt (NULL).
  template <typename... Args>
  std::expected<void, StorageError> start(const Args&... args);
  // Binds `value` to ?index of a started statement, for parameter lists whose
  // length is known only at run time (IN-lists); same types as start().
  template <typename T>
  std::expected<void, StorageError> bind_at(int index, const T& value) {
    return bind(index, value);
  }
  // Advances: true when a row is ready in row(), false at the end.
  std::expected<bool, StorageError> step();
  Row row() const { return Row(stmt_); }

  // Runs to completion; returns the number of rows changed.
  template <typename... Args>
  std::expected<std::int64_t, StorageError> execute(const Args&... args);

  // The first row mapped, or nothing when there is none.
  template <typename Map, typename... Args>
  std::expected<std::optional<Mapped<Map>>, StorageError> query_one(Map&& map, const Args&... args);

  // Every row mapped, in result order.
  template <typename Map, typename... Args>
  std::expected<std::vector<Mapped<Map>>, StorageError> query_all(Map&& map, const Args&... args);

 private:
  void reset();
  std::int64_t changes() const;
  std::expected<void, StorageError> check(int rc) const;
  std::expected<void, StorageError> bind_null(int index);
  std::expected<void, StorageError> bind_int64(int index, std::int64_t value);
  std::expected<void, StorageError> bind_double(int index, double value);
  std::expected<void, StorageError> bind_text(int index, std::string_view value);
  std::expected<void, StorageError> bind_blob(int index, std::span<const std::byte> value);

  template <typename T>
  std::expected<void, StorageError> bind(int index, const T& value);

  sqlite3_stmt* stmt_;
  StatementCache* cache_;
};

template <typename T>
std::expected<void, StorageError> Statement::bind(int index, const T& value) {
  if constexpr (std::is_same_v<T, std::nullopt_t>) {
    return bind_null(index);
  } else if constexpr (requires {
                         value.has_value();
                         *value;
                       }) {
    return value ? bind(index, *value) : bind_null(index);
  } else if constexpr (std::is_same_v<T, bool>) {
    return bind_int64(index, value ? 1 : 0);
  } else if constexpr (std::integral<T>) {
    static_assert(sizeof(T) < sizeof(std::int64_t) || std::is_signed_v<T>,
                  "unsigned 64-bit values do not fit an SQLite integer");
    return bind_int64(index, static_cast<std::int64_t>(value));
  } else if constexpr (std::floating_point<T>) {
    return bind_double(index, static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, quor_core::TimePoint>) {
    return bind_int64(index, time_to_millis(value));
  } else if constexpr (ColumnEnum<T>) {
    return bind_text(index, EnumColumn<T>::text(value));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return bind_text(index, value);
  } else {
    return bind_blob(index, std::span<const std::byte>(value));
  }
}

template <typename... Args>
std::expected<void, StorageError> Statement::start(const Args&... args) {
  reset();
  int index = 0;
  std::expected<void, StorageError> bound;
  (void)((bound = bind(++index, args), bound.has_value()) && ...);
  return bound;
}

template <typename... Args>
std::expected<std::int64_t, StorageError> Statement::execute(const Args&... args) {
  TRY(start(args...));
  while (TRY(step())) {
  }
  return changes();
}

template <typename Map, typename... Args>
std::expected<std::optional<Mapped<Map>>, StorageError> Statement::query_one(Map&& map,
                                                                             const Args&... args) {
  TRY(start(args...));
  if (!TRY(step())) return std::nullopt;
  auto value = TRY(std::invoke(map, row()));
  reset();
  return value;
}

template <typename Map, typename... Args>
std::expected<std::vector<Mapped<Map>>, StorageError> Statement::query_all(Map&& map,
                                                                           const Args&... args) {
  TRY(start(args...));
  std::vector<Mapped<Map>> values;
  while (TRY(step())) values.push_back(TRY(std::invoke(map, row())));
  return values;
}

}  // namespace storage
