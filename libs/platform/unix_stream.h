#pragma once

// One connected Unix-domain stream socket. One thread may read while
// another writes and a third shuts the socket down; closing waits for the
// destructor, when nobody uses it any more.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/os_error.h"
#include "platform/unique_fd.h"

namespace platform {

class UnixStream {
 public:
  explicit UnixStream(UniqueFd fd) : fd_(std::move(fd)) {}

  // Connects to the socket file at `path`.
  static std::expected<UnixStream, OsError> connect(const std::filesystem::path& path);

  // Reads what is there, at most `buffer.size()` bytes, waiting for at least
  // one; 0 means the peer closed its end (or the socket was shut down).
  std::expected<std::size_t, OsError> read(std::span<char> buffer);

  // Reads what is there without waiting: nullopt when nothing is, else as
  // read() above.
  std::expected<std::optional<std::size_t>, OsError> read_now(std::span<char> buffer);

  // Writes some of `bytes`, waiting until the socket takes at least one.
  // A peer that has gone is an error (EPIPE), never a signal.
  std::expected<std::size_t, OsError> write_some(std::span<const char> bytes);

  // Writes what the socket takes at once, perhaps nothing (0), never waiting.
  std::expected<std::size_t, OsError> write_now(std::span<const char> bytes);

  // Ends both directions: a read waiting in another thread returns 0 and a
  // write waiting there fails.
  void shutdown();

  // The user id of the process at the other end, as it was when it connected.
  std::expected<uid_t, OsError> peer_uid() const;

  // From now on a read or write_some that would still be waiting for the
  // peer at `deadline` fails with ETIMEDOUT, so a peer that never sends or
  // never reads cannot hold the caller. Set it before the stream is shared.
  void set_deadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

  // For a poller (epoll) that watches the socket; it stays ours.
  int fd() const { return fd_.get(); }

 private:
  // Waits until the socket is ready for `events`, or fails at the deadline;
  // without a deadline it returns at once and the call itself waits.
  std::expected<void, OsError> wait_ready(short events) const;

  UniqueFd fd_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

}  // namespace platform
