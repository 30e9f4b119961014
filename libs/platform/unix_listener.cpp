/*
 * Creates a non-blocking listening Unix socket at a path. It takes over an existing socket file
 * only when a probe connect is refused, then restricts the file to mode 0600 and records its
 * device and inode. A waiting accept polls the socket together with an eventfd that a stop
 * callback writes to, so a stop request wakes the poll; accept_now takes a queued client without
 * blocking. The destructor unlinks the path only while it still names the recorded device and
 * inode.
 */
#include "platform/unix_listener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/unix_address.h"
#include "quor-core/try.h"

namespace platform {
namespace {

// Kept separate so that the bind can be retried once after a stale file is removed.
std::expected<void, OsError> bind_address(int fd, const sockaddr_un& address) {
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return {};
  return std::unexpected(OsError::last());
}

// True when the socket file at `path` was left behind: connecting is
// refused, so no process listens on it any more. The file is then removed.
bool remove_if_stale(const std::filesystem::path& path) {
  struct stat info {};
  // A file that has vanished counts as stale, so the retried bind can create it; any other lstat
  // failure keeps the EADDRINUSE.
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISSOCK(info.st_mode)) return false;
  auto probe = UnixStream::connect(path);
  if (probe) return false;
  // Connect errors other than ECONNREFUSED keep the file, except ENOENT, which means the file is
  // already gone.
  if (probe.error().code != ECONNREFUSED) return probe.error().code == ENOENT;
  // Also true when another process unlinked the file first.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

UnixListener::UnixListener(UniqueFd socket, UniqueFd wake, std::filesystem::path path, dev_t device,
                           ino_t inode)
    : socket_(std::move(socket)),
      wake_(std::move(wake)),
      path_(std::move(path)),
      device_(device),
      inode_(inode) {}

std::expected<UnixListener, OsError> UnixListener::bind(const std::filesystem::path& path) {
  const sockaddr_un address = TRY(unix_address(path));
  // Non-blocking, so accept_now returns at once when poll reported the socket readable but no
  // client is left.
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return std::unexpected(OsError::last());
  auto bound = bind_address(socket.get(), address);
  // Only EADDRINUSE leads to the stale check, and the bind is retried at most once.
  if (!bound && bound.error().code == EADDRINUSE && remove_if_stale(path)) {
    bound = bind_address(socket.get(), address);
  }
  if (!bound) return std::unexpected(bound.error());

  // From here on the file is ours: remove it again on failure.
  struct stat info {};
  UniqueFd wake;
  // chmod runs before listen, so nobody can connect while the file still has its default mode;
  // lstat then records the identity of the file as bound.
  if (::chmod(path.c_str(), 0600) != 0 || ::lstat(path.c_str(), &info) != 0 ||
      ::listen(socket.get(), SOMAXCONN) != 0 ||
      !(wake = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)))) {
    // errno is captured before unlink, which may overwrite it.
    const OsError error = OsError::last();
    ::unlink(path.c_str());
    return std::unexpected(error);
  }
  // The device and inode from lstat let the destructor recognise this file later.
  return UnixListener(std::move(socket), std::move(wake), path, info.st_dev, info.st_ino);
}

UnixListener::~UnixListener() {
  // A moved-from listener has an empty socket and must leave the file alone.
  if (!socket_) return;
  // A later server may have replaced a file we lost; only ours goes.
  struct stat info {};
  if (::lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_) {
    ::unlink(path_.c_str());
  }
}

std::expected<std::optional<UnixStream>, OsError> UnixListener::accept(std::stop_token stop) {
  // If the stop was already requested, the callback runs at once during construction, so the poll
  // below does not block.
  std::stop_callback wake_on_stop(stop, [this] {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_.get(), &one, sizeof one);
  });
  while (!stop.stop_requested()) {
    pollfd ready[2] = {{socket_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    // No timeout: only a client, the eventfd or a signal ends the wait.
    if (::poll(ready, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(OsError::last());
    }
    // Checked again after waking, so a stop wins over a client that arrived at the same moment.
    if (stop.stop_requested()) break;
    // A readable socket may still yield no client (taken elsewhere or aborted); the loop then
    // polls again.
    if (auto client = TRY(accept_now())) return client;
  }
  return std::nullopt;
}

std::expected<std::optional<UnixStream>, OsError> UnixListener::accept_now() {
  while (true) {
    // Only SOCK_CLOEXEC is passed, so the accepted socket is blocking even though the listening
    // socket is not.
    const int client = ::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) return UnixStream(UniqueFd(client));
    if (errno == EINTR) continue;
    // Nobody waits, or the client gave up before it was taken.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED) return std::nullopt;
    return std::unexpected(OsError::last());
  }
}

}  // namespace platform
