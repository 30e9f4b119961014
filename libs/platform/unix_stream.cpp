/*
 * Implements the connected stream: connect blocks until the peer accepts, and reads and sends
 * retry on EINTR. With a deadline set, read and write_some first call wait_ready, which polls for
 * readiness until the deadline and then fails with ETIMEDOUT. write_some then sends with
 * MSG_DONTWAIT, so it cannot block past the deadline. The _now variants never wait: an empty
 * socket reads as nullopt and a full one takes 0 bytes. Every send passes MSG_NOSIGNAL.
 */
#include "platform/unix_stream.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "platform/unix_address.h"
#include "quor-core/try.h"

namespace platform {

std::expected<UnixStream, OsError> UnixStream::connect(const std::filesystem::path& path) {
  const sockaddr_un address = TRY(unix_address(path));
  // Blocking, unlike the listener's socket: without a deadline, read and send wait inside the call
  // itself.
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return std::unexpected(OsError::last());
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return std::unexpected(OsError::last());
  }
  return UnixStream(std::move(fd));
}

std::expected<std::size_t, OsError> UnixStream::read(std::span<char> buffer) {
  // Without a deadline this returns at once, and the read below does the waiting.
  TRY(wait_ready(POLLIN));
  while (true) {
    const ssize_t got = ::read(fd_.get(), buffer.data(), buffer.size());
    // A 0 is returned as it is: end of stream, or an empty buffer.
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::unexpected(OsError::last());
  }
}

std::expected<std::optional<std::size_t>, OsError> UnixStream::read_now(std::span<char> buffer) {
  while (true) {
    // MSG_DONTWAIT makes only this call non-blocking; the socket stays blocking for read and
    // write_some.
    const ssize_t got = ::recv(fd_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
    if (errno != EINTR) return std::unexpected(OsError::last());
  }
}

namespace {

// MSG_NOSIGNAL: a peer gone away fails the call with EPIPE instead of
// killing the process with SIGPIPE.
std::expected<std::size_t, OsError> send_with(int fd, std::span<const char> bytes, int flags) {
  while (true) {
    const ssize_t wrote = ::send(fd, bytes.data(), bytes.size(), flags | MSG_NOSIGNAL);
    if (wrote >= 0) return static_cast<std::size_t>(wrote);
    // Only a non-blocking call turns a full buffer into 0; on a blocking call EAGAIN is returned
    // as an error.
    if ((flags & MSG_DONTWAIT) != 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    if (errno != EINTR) return std::unexpected(OsError::last());
  }
}

}  // namespace

std::expected<std::size_t, OsError> UnixStream::write_some(std::span<const char> bytes) {
  // An empty write never waits, even with a deadline.
  if (!deadline_ || bytes.empty()) return send_with(fd_.get(), bytes, 0);
  // A blocking send waits until it has taken every byte; once the socket
  // has room, take only what fits, so the deadline holds.
  while (true) {
    TRY(wait_ready(POLLOUT));
    const std::size_t wrote = TRY(send_with(fd_.get(), bytes, MSG_DONTWAIT));
    // POLLOUT can report room that another writer then fills; a 0 loops back to wait again.
    if (wrote > 0) return wrote;
  }
}

std::expected<std::size_t, OsError> UnixStream::write_now(std::span<const char> bytes) {
  return send_with(fd_.get(), bytes, MSG_DONTWAIT);
}

// Errors from ::shutdown are ignored, and the descriptor stays open until the destructor.
void UnixStream::shutdown() {
  ::shutdown(fd_.get(), SHUT_RDWR);
}

std::expected<void, OsError> UnixStream::wait_ready(short events) const {
  if (!deadline_) return {};
  while (true) {
    // Rounded up, so the wait never ends before the deadline; once past it,
    // one look without waiting: what is already there still counts.
    const auto left = std::max(
        std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now()),
        std::chrono::milliseconds::zero());
    pollfd watched{fd_.get(), events, 0};
    // For example, 2.3 ms left rounds up to a 3 ms poll; once the deadline has passed, left is 0
    // and poll only looks.
    const int ready =
        ::poll(&watched, 1, static_cast<int>(std::min<std::int64_t>(left.count(), INT_MAX)));
    if (ready > 0) return {};
    if (ready < 0 && errno != EINTR) return std::unexpected(OsError::last());
    // A poll that times out with time still left just loops and recomputes; only an empty
    // zero-length look times out, and EINTR also loops.
    if (ready == 0 && left.count() == 0) return std::unexpected(OsError{ETIMEDOUT});
  }
}

std::expected<uid_t, OsError> UnixStream::peer_uid() const {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  // On a socketpair these are the credentials of the process that created the pair.
  if (::getsockopt(fd_.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
    return std::unexpected(OsError::last());
  }
  return credentials.uid;
}

}  // namespace platform
