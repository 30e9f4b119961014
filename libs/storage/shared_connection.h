#pragma once

// The database of the process, shared by copies of this handle (its
// connections close with the last copy): one writer connection behind one
// lock, and a few read-only connections beside it.
//
// Every write holds the writer's lock for one unit of work (one repository
// call, one run_atomic unit or one explicit transaction), and never across
// a wait on anything else:
//
//   auto db = TRY(shared.lock());
//   TRY(repos::rename_project(*db, id, name, now));
//
// Reads take a reader instead (read()): in WAL mode a reader sees the last
// commit and neither waits for the writer nor holds it up, so a long write
// does not stall the views, and views run side by side.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "storage/checkpointer.h"
#include "storage/connection.h"
#include "storage/error.h"

namespace storage {

class SharedConnection {
 public:
  class Lock;
  class Reader;

  // Read-only connections opened at most, on demand; a read past them waits
  // for one to come back.
  static constexpr std::size_t kMaxReaders = 8;

  explicit SharedConnection(Connection conn, std::size_t max_readers = kMaxReaders);

  // The writer: exclusive access, or LockPoisoned once a holder has left
  // the lock through an exception.
  std::expected<Lock, StorageError> lock() const;

  // A connection for reads alone, held until the Reader is dropped. A
  // database without a file has no readers: its reads take the writer's
  // lock, as writes do.
  std::expected<Reader, StorageError> read() const;

 private:
  struct State {
    State(Connection c, std::size_t max) : conn(std::move(c)), max_readers(max) {}
    std::mutex mutex;
    bool poisoned = false;
    Connection conn;

    std::mutex readers_mutex;
    std::condition_variable reader_back;
    std::vector<std::unique_ptr<Connection>> idle_readers;
    std::size_t open_readers = 0;
    const std::size_t max_readers;
    std::filesystem::path file;  // empty: no readers
    // Copies the writer's log into the file; none: the writer does, in the
    // commits that fill the log. Last, so it stops before the writer closes.
    std::unique_ptr<Checkpointer> checkpointer;
  };

  std::shared_ptr<State> state_;
};

class SharedConnection::Lock {
 public:
  Lock(Lock&&) noexcept = default;
  Lock& operator=(Lock&&) = delete;
  ~Lock();

  Connection& operator*() const { return state_->conn; }
  Connection* operator->() const { return &state_->conn; }

 private:
  friend class SharedConnection;
  Lock(std::shared_ptr<State> state, std::unique_lock<std::mutex> held)
      : state_(std::move(state)), held_(std::move(held)) {}

  std::shared_ptr<State> state_;
  std::unique_lock<std::mutex> held_;
  int exceptions_at_lock_ = std::uncaught_exceptions();
};

class SharedConnection::Reader {
 public:
  Reader(Reader&&) noexcept = default;
  Reader& operator=(Reader&&) = delete;
  // Gives the connection back to the pool (a writer's lock is released).
  ~Reader();

  Connection& operator*() const { return conn_ ? *conn_ : **writer_; }
  Connection* operator->() const { return &**this; }

 private:
  friend class SharedConnection;
  Reader(std::shared_ptr<State> state, std::unique_ptr<Connection> conn)
      : state_(std::move(state)), conn_(std::move(conn)) {}
  explicit Reader(Lock writer) : writer_(std::move(writer)) {}

  std::shared_ptr<State> state_;
  std::unique_ptr<Connection> conn_;
  std::optional<Lock> writer_;
};

}  // namespace storage
