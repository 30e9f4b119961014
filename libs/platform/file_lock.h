#pragma once

// An exclusive lock on a file, held while the object lives: the way two
// processes agree that only one of them uses a folder. The lock (flock) is
// advisory, belongs to the open file, not to the process, and goes with the
// process however it ends, so a crash never leaves a stale lock behind.
#include <expected>
#include <filesystem>

#include "platform/os_error.h"
#include "platform/unique_fd.h"

namespace platform {

class FileLock {
 public:
  // Opens `path` (created with mode 0600 when missing) and takes its lock
  // without waiting. A lock held by another open of the file, in this
  // process or another, fails with EWOULDBLOCK (see held_elsewhere).
  static std::expected<FileLock, OsError> try_lock(const std::filesystem::path& path);

  FileLock(FileLock&&) noexcept = default;
  FileLock& operator=(FileLock&&) noexcept = default;

 private:
  explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}

  // Closing the descriptor releases the lock. It is not inherited by the
  // programs this process starts, so none of them can keep the lock alive.
  UniqueFd fd_;
};

// True when `error` says the lock is held elsewhere.
bool held_elsewhere(const OsError& error);

}  // namespace platform
