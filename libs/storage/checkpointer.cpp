#include "storage/checkpointer.h"

#include <sqlite3.h>

#include "quor-core/log.h"
#include "quor-core/threads/start_thread.h"
#include "quor-core/try.h"
#include "storage/own/sql_access.h"

namespace storage {

std::expected<std::unique_ptr<Checkpointer>, StorageError> Checkpointer::start(Connection& writer) {
  const std::filesystem::path file = writer.file();
  if (file.empty()) return nullptr;
  Connection own = TRY(Connection::open(file));
  TRY(own.set_busy_timeout(kBusyTimeout));
  // A connection that has read nothing has not opened the log, and its
  // checkpoint does nothing.
  TRY(sql_of(own).execute_batch("SELECT count(*) FROM sqlite_schema"));
  std::unique_ptr<Checkpointer> checkpointer(new Checkpointer(writer, std::move(own)));
  auto thread = quor_core::start_thread(
      [raw = checkpointer.get()](std::stop_token stop) { raw->run(std::move(stop)); });
  if (!thread) return nullptr;  // the writer keeps its automatic checkpoint
  checkpointer->thread_ = *std::move(thread);
  sqlite3_wal_hook(writer.db_, &Checkpointer::on_commit, checkpointer.get());
  return checkpointer;
}

Checkpointer::~Checkpointer() {
  sqlite3_wal_autocheckpoint(writer_.db_, kLogPages);
  thread_.request_stop();
  due_changed_.notify_all();
}

int Checkpointer::on_commit(void* self, sqlite3*, const char*, int log_pages) {
  if (log_pages >= kLogPages) {
    auto* checkpointer = static_cast<Checkpointer*>(self);
    {
      std::lock_guard held(checkpointer->mutex_);
      checkpointer->due_ = true;
    }
    checkpointer->due_changed_.notify_one();
  }
  return SQLITE_OK;
}

void Checkpointer::run(std::stop_token stop) {
  while (true) {
    {
      std::unique_lock held(mutex_);
      if (!due_changed_.wait(held, stop, [&] { return due_; })) return;
      due_ = false;
    }
    // Busy (another checkpoint, or a reader still on frames it needs) is
    // left to the next commit past the threshold.
    const int rc =
        sqlite3_wal_checkpoint_v2(own_.db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
      quor_core::log::warn("storage::checkpointer", "log checkpoint failed",
                           {{"error", sqlite3_errstr(rc)}});
    }
  }
}

}  // namespace storage
