#pragma once

// One SQLite connection, opened without SQLite's own mutex: it must be used
// by one thread at a time (SharedConnection serialises it), and statements
// prepared on it must not outlive it.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "quor-core/try.h"
#include "storage/error.h"
#include "storage/statement.h"
#include "storage/statement_cache.h"

struct sqlite3;
struct sqlite3_stmt;

namespace storage {

class SqlAccess;

// How long a statement waits for another connection's lock before failing.
inline constexpr std::chrono::milliseconds kBusyTimeout{5000};

class Connection {
 public:
  // Opens (creating when missing) the file read-write, without URI names.
  static std::expected<Connection, StorageError> open(const std::filesystem::path& file);
  // Opens the file read-only, with the busy time-out: a reader beside the
  // writer, which in WAL mode neither waits for it nor holds it up.
  static std::expected<Connection, StorageError> open_read_only(const std::filesystem::path& file);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&&) = delete;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  std::expected<void, StorageError> set_busy_timeout(std::chrono::milliseconds timeout);
  std::int64_t last_insert_rowid() const;
  // The database's file; empty for a database without one (":memory:").
  std::filesystem::path file() const;
  // Up to `count` read-only connections to this one's file, for reads
  // spread over threads (one thread per reader at a time). Opened on first
  // use, with the busy time-out, and closed with this connection; none for
  // a database without a file.
  std::expected<std::span<Connection>, StorageError> readers(std::size_t count);
  // Hands the connection's page cache back to the allocator.
  void release_memory();
  // True between BEGIN and COMMIT/ROLLBACK (or inside an outer savepoint).
  bool in_transaction() const;

 private:
  // The SQL itself is storage's own: the layers above reach a database only
  // through storage's repositories, and storage through SqlAccess
  // (storage/own/sql_access.h, which no other layer may include).
  friend class SqlAccess;
  // Sets the writer's log hook and checkpoints on its own connection.
  friend class Checkpointer;

  // Runs every statement of `sql` in order (scripts, pragmas, savepoints).
  std::expected<void, StorageError> execute_batch(std::string_view sql);

  // For one-off statements: prepared now, finalised when dropped.
  std::expected<Statement, StorageError> prepare(std::string_view sql);
  // For statements that run often (list queries, inserts in loops): taken
  // from the connection's cache and returned to it when dropped.
  std::expected<Statement, StorageError> prepare_cached(std::string_view sql);

  // Shorthands: take the statement from the cache (or prepare it), run it,
  // give it back. The repositories' reads and writes run through them many
  // times a second; preparing each time was a sixth of the work of a busy
  // bridge, much of it inside the writer's lock.
  template <typename... Args>
  std::expected<std::int64_t, StorageError> execute(std::string_view sql, const Args&... args) {
    auto stmt = TRY(prepare_cached(sql));
    return stmt.execute(args...);
  }
  template <typename Map, typename... Args>
  std::expected<std::optional<Mapped<Map>>, StorageError> query_one(std::string_view sql, Map&& map,
                                                                    const Args&... args) {
    auto stmt = TRY(prepare_cached(sql));
    return stmt.query_one(std::forward<Map>(map), args...);
  }
  template <typename Map, typename... Args>
  std::expected<std::vector<Mapped<Map>>, StorageError> query_all(std::string_view sql, Map&& map,
                                                                  const Args&... args) {
    auto stmt = TRY(prepare_cached(sql));
    return stmt.query_all(std::forward<Map>(map), args...);
  }

  explicit Connection(sqlite3* db);
  static std::expected<Connection, StorageError> open_with(const std::filesystem::path& file,
                                                           int flags);
  std::expected<sqlite3_stmt*, StorageError> compile(std::string_view sql);

  sqlite3* db_;
  // Behind a pointer so that statements can find it after the connection moves.
  std::unique_ptr<StatementCache> cache_;
  std::vector<Connection> readers_;
};

}  // namespace storage
