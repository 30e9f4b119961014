#pragma once

// Storage's own door to a connection's SQL. Only storage's files and its
// tests may include this header (the include check refuses storage's own/
// folder to every other layer), so every statement the program runs is
// written in storage:
//
//   TRY(sql_of(conn).execute("DELETE FROM folders WHERE id = ?1", id));
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/connection.h"

namespace storage {

class SqlAccess {
 public:
  explicit SqlAccess(Connection& conn) : conn_(conn) {}

  // Runs every statement of `sql` in order (scripts, pragmas, savepoints).
  std::expected<void, StorageError> execute_batch(std::string_view sql) {
    return conn_.execute_batch(sql);
  }
  // For one-off statements: prepared now, finalised when dropped.
  std::expected<Statement, StorageError> prepare(std::string_view sql) {
    return conn_.prepare(sql);
  }
  // For statements that run often: taken from the connection's cache and
  // returned to it when dropped.
  std::expected<Statement, StorageError> prepare_cached(std::string_view sql) {
    return conn_.prepare_cached(sql);
  }

  // Shorthands: the statement from the cache (or prepared), run, given back.
  template <typename... Args>
  std::expected<std::int64_t, StorageError> execute(std::string_view sql, const Args&... args) {
    return conn_.execute(sql, args...);
  }
  template <typename Map, typename... Args>
  std::expected<std::optional<Mapped<Map>>, StorageError> query_one(std::string_view sql, Map&& map,
                                                                    const Args&... args) {
    return conn_.query_one(sql, std::forward<Map>(map), args...);
  }
  template <typename Map, typename... Args>
  std::expected<std::vector<Mapped<Map>>, StorageError> query_all(std::string_view sql, Map&& map,
                                                                  const Args&... args) {
    return conn_.query_all(sql, std::forward<Map>(map), args...);
  }

 private:
  Connection& conn_;
};

// The SQL of `conn`.
inline SqlAccess sql_of(Connection& conn) {
  return SqlAccess(conn);
}

}  // namespace storage
