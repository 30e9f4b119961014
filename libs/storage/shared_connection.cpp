/*
 * Hands out the writer under a mutex, beside a pool of read-only connections to the same file that
 * is limited by max_readers. A dropped Reader returns its connection to the idle list, and each
 * return wakes one waiting read().
 */
#include "storage/shared_connection.h"

#include "quor-core/log.h"
#include "storage/own/sql_access.h"

namespace storage {

SharedConnection::SharedConnection(Connection conn, std::size_t max_readers)
    : state_(std::make_shared<State>(std::move(conn), max_readers)) {
  state_->file = state_->conn.file();
  // A failure to start the checkpointer is only logged, and the handle still works.
  if (auto started = Checkpointer::start(state_->conn)) {
    state_->checkpointer = *std::move(started);
  } else {
    quor_core::log::warn("storage::db", "log checkpoints stay with the writer",
                         {{"error", started.error().message()}});
  }
}

std::expected<SharedConnection::Lock, StorageError> SharedConnection::lock() const {
  std::unique_lock held(state_->mutex);
  if (state_->poisoned) return std::unexpected(StorageError::LockPoisoned{});
  return Lock(state_, std::move(held));
}

std::expected<SharedConnection::Reader, StorageError> SharedConnection::read() const {
  State& state = *state_;
  // A database without a file, or a pool of size zero, falls back to the writer's lock.
  if (state.file.empty() || state.max_readers == 0) return Reader(TRY(lock()));
  std::unique_lock held(state.readers_mutex);
  // Wakes when a reader comes back or when a failed open frees its count.
  state.reader_back.wait(
      held, [&] { return !state.idle_readers.empty() || state.open_readers < state.max_readers; });
  if (!state.idle_readers.empty()) {
    // Reuses the most recently returned connection.
    std::unique_ptr<Connection> conn = std::move(state.idle_readers.back());
    state.idle_readers.pop_back();
    return Reader(state_, std::move(conn));
  }
  // Opened outside the pool's lock; the count keeps its place meanwhile.
  ++state.open_readers;
  held.unlock();
  auto opened = Connection::open_read_only(state.file);
  if (!opened) {
    held.lock();
    --state.open_readers;
    // Frees the slot for another waiter, which may then try to open again.
    state.reader_back.notify_one();
    return std::unexpected(std::move(opened).error());
  }
  return Reader(state_, std::make_unique<Connection>(*std::move(opened)));
}

SharedConnection::Lock::~Lock() {
  // Unwinding past a holder may leave a half-done write behind: refuse
  // further use rather than build on it.
  if (held_.owns_lock() && std::uncaught_exceptions() > exceptions_at_lock_) {
    // Set while the mutex is still held, since held_ is released only after this body runs.
    state_->poisoned = true;
  }
}

SharedConnection::Reader::~Reader() {
  if (!conn_) return;
  // A read left unfinished (an exception) must not hand its transaction on.
  if (conn_->in_transaction() && !sql_of(*conn_).execute_batch("ROLLBACK")) conn_.reset();
  std::lock_guard held(state_->readers_mutex);
  if (conn_) {
    state_->idle_readers.push_back(std::move(conn_));
  } else {
    --state_->open_readers;
  }
  state_->reader_back.notify_one();
}

}  // namespace storage
