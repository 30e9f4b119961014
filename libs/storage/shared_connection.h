#pragma once

// The one connection of the process behind one mutex, shared by copies of
// this handle (the connection closes with the last copy). Every use, reads
// included, holds the lock for one repository call, one run_atomic unit or
// one explicit transaction, and never across a wait on anything else:
//
//   auto db = TRY(shared.lock());
//   auto project = TRY(repos::get_project(*db, id));
#include <exception>
#include <expected>
#include <memory>
#include <mutex>

#include "storage/connection.h"
#include "storage/error.h"

namespace storage {

class SharedConnection {
 public:
  class Lock;

  explicit SharedConnection(Connection conn);

  // Exclusive access, or LockPoisoned once a holder has left the lock
  // through an exception.
  std::expected<Lock, StorageError> lock() const;

 private:
  struct State {
    explicit State(Connection c) : conn(std::move(c)) {}
    std::mutex mutex;
    bool poisoned = false;
    Connection conn;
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

}  // namespace storage
