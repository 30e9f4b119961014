#pragma once

// Copies the write-ahead log into the database file on a connection and a
// thread of its own. SQLite's automatic checkpoint runs inside the commit
// that fills the log, so that commit, and every write queued behind the
// writer's lock, waits for the disk to flush the log and the file; a
// passive checkpoint here neither waits for the writer and the readers nor
// holds them up.
#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "storage/connection.h"
#include "storage/error.h"

struct sqlite3;

namespace storage {

class Checkpointer {
 public:
  // Log pages past which a commit asks for a checkpoint: SQLite's own
  // automatic threshold.
  static constexpr int kLogPages = 1000;

  // Takes over `writer`'s checkpoints; nothing for a database without a
  // file. The writer must outlive the checkpointer.
  static std::expected<std::unique_ptr<Checkpointer>, StorageError> start(Connection& writer);

  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;
  // Gives the writer its automatic checkpoint back.
  ~Checkpointer();

 private:
  Checkpointer(Connection& writer, Connection own) : writer_(writer), own_(std::move(own)) {}

  static int on_commit(void* self, sqlite3*, const char*, int log_pages);
  void run(std::stop_token stop);

  Connection& writer_;
  Connection own_;
  std::mutex mutex_;
  std::condition_variable_any due_changed_;
  bool due_ = false;
  std::jthread thread_;  // last: stopped and joined first
};

}  // namespace storage
