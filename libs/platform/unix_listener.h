#pragma once

// A listening Unix-domain stream socket bound to a socket file that only
// its owner may use (mode 0600). The file is removed with the listener.
#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>

#include "platform/os_error.h"
#include "platform/unique_fd.h"
#include "platform/unix_stream.h"

namespace platform {

class UnixListener {
 public:
  // Binds and listens at `path`. A socket file already there is taken over
  // only when nothing answers on it (left behind by a process that ended);
  // one that a live server answers on, or anything that is not a socket,
  // fails with EADDRINUSE and is left alone.
  static std::expected<UnixListener, OsError> bind(const std::filesystem::path& path);

  UnixListener(UnixListener&& other) noexcept = default;
  UnixListener& operator=(UnixListener&&) = delete;
  ~UnixListener();

  // Waits for the next client; nullopt once `stop` is requested.
  std::expected<std::optional<UnixStream>, OsError> accept(std::stop_token stop);

  // The next client if one is waiting, else nullopt, without waiting.
  std::expected<std::optional<UnixStream>, OsError> accept_now();

  // For a poller (epoll) that waits for clients; it stays ours.
  int fd() const { return socket_.get(); }

  const std::filesystem::path& path() const { return path_; }

 private:
  UnixListener(UniqueFd socket, UniqueFd wake, std::filesystem::path path, dev_t device,
               ino_t inode);

  UniqueFd socket_;
  UniqueFd wake_;  // an eventfd that a stop request makes readable
  std::filesystem::path path_;
  dev_t device_ = 0;  // of the socket file, so that only our own is removed
  ino_t inode_ = 0;
};

}  // namespace platform
