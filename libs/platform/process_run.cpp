#include "platform/process_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/child_process.h"
#include "quor-core/try.h"

namespace platform {
namespace {

constexpr std::size_t kProcessChunk = 64 * 1024;

// A write to a pipe whose reader has gone raises SIGPIPE, which would end
// the whole program. It stays blocked on this thread for the run, and one
// raised by our own write is taken off before the old mask returns.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&pipe_only_);
    sigaddset(&pipe_only_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_only_, &previous_);
  }
  ~SigpipeBlock() {
    if (raised_) {
      const timespec no_wait{};
      ::sigtimedwait(&pipe_only_, nullptr, &no_wait);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;
  void note_raised() { raised_ = true; }

 private:
  sigset_t pipe_only_;
  sigset_t previous_;
  bool raised_ = false;
};

// Makes the wait below wake at once when the stop token fires.
struct WakeOnStop {
  void operator()() const {
    const std::uint64_t one = 1;
    (void)!::write(fd, &one, sizeof one);
  }
  int fd;
};

class StopWakeup {
 public:
  explicit StopWakeup(std::stop_token stop)
      : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
        callback_(std::move(stop), WakeOnStop{fd_.get()}) {}
  int fd() const { return fd_.get(); }

 private:
  UniqueFd fd_;
  std::stop_callback<WakeOnStop> callback_;
};

ProcessError process_io_error(OsError error) {
  return ProcessError{ProcessFailure::Io, error};
}

// Appends what the stream has, refusing more than `room` bytes; true at its
// end.
std::expected<bool, ProcessError> drain_stream(int fd, std::string& into, std::size_t room) {
  char buffer[kProcessChunk];
  ssize_t count = ::read(fd, buffer, sizeof buffer);
  if (count > 0) {
    if (static_cast<std::size_t>(count) > room) {
      return std::unexpected(ProcessError{ProcessFailure::OutputTooLarge});
    }
    into.append(buffer, static_cast<std::size_t>(count));
    return false;
  }
  if (count == 0) return true;
  if (errno == EINTR || errno == EAGAIN) return false;
  return std::unexpected(process_io_error(OsError::last()));
}

// Reads what the stream holds now, to its end or to what a writer still
// holding it has not written; refuses more than `room` bytes.
std::expected<void, ProcessError> drain_held(int fd, std::string& into, std::size_t room) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  char buffer[kProcessChunk];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) return {};
    if (count < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) return {};
      return std::unexpected(process_io_error(OsError::last()));
    }
    if (static_cast<std::size_t>(count) > room) {
      return std::unexpected(ProcessError{ProcessFailure::OutputTooLarge});
    }
    room -= static_cast<std::size_t>(count);
    into.append(buffer, static_cast<std::size_t>(count));
  }
}

// Writes what the pipe takes; closes it when all is written or the child
// stopped reading.
void feed_input(UniqueFd& fd, std::string_view& pending, SigpipeBlock& sigpipe) {
  ssize_t count = ::write(fd.get(), pending.data(), std::min(pending.size(), kProcessChunk));
  if (count >= 0) {
    pending.remove_prefix(static_cast<std::size_t>(count));
    if (pending.empty()) fd.reset();
    return;
  }
  if (errno == EINTR || errno == EAGAIN) return;
  if (errno == EPIPE) sigpipe.note_raised();
  fd.reset();
}

timespec until(std::chrono::steady_clock::time_point deadline) {
  auto left = std::max(deadline - std::chrono::steady_clock::now(),
                       std::chrono::steady_clock::duration::zero());
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  return timespec{static_cast<time_t>(seconds.count()),
                  static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
}

}  // namespace

std::expected<ProcessExit, ProcessError> run_process(const ProcessSpec& spec,
                                                     std::chrono::nanoseconds timeout,
                                                     std::stop_token stop,
                                                     std::size_t max_output_bytes) {
  SigpipeBlock sigpipe;
  auto child = TRY(ChildProcess::spawn(spec));
  // Capped at a century so the sum cannot overflow the clock.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::min<std::chrono::nanoseconds>(timeout, std::chrono::years(100));
  StopWakeup wakeup(stop);
  std::string_view pending = spec.stdin_text ? std::string_view(*spec.stdin_text) : "";
  ProcessExit result;
  bool exited = false;

  enum Slot { kExit, kWake, kOut, kErr, kIn };
  std::array<pollfd, 5> watched{};
  for (;;) {
    const bool streams_open = child.stdout_fd() || child.stderr_fd();
    if (exited && !streams_open) {
      auto code = child.reap();
      if (!code) return std::unexpected(process_io_error(code.error()));
      result.code = *code;
      return result;
    }
    if (stop.stop_requested()) return std::unexpected(ProcessError{ProcessFailure::Cancelled});
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::unexpected(ProcessError{ProcessFailure::TimedOut});
    }

    watched[kExit] = {exited ? -1 : child.exit_fd(), POLLIN, 0};
    watched[kWake] = {wakeup.fd(), POLLIN, 0};
    watched[kOut] = {child.stdout_fd().get(), POLLIN, 0};
    watched[kErr] = {child.stderr_fd().get(), POLLIN, 0};
    watched[kIn] = {child.stdin_fd().get(), POLLOUT, 0};
    const timespec wait = until(deadline);
    if (::ppoll(watched.data(), watched.size(), &wait, nullptr) < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(process_io_error(OsError::last()));
    }

    const auto room = [&] {
      return max_output_bytes - result.stdout_bytes.size() - result.stderr_bytes.size();
    };
    for (auto [slot, into] :
         {std::pair{kOut, &result.stdout_bytes}, std::pair{kErr, &result.stderr_bytes}}) {
      if (watched[slot].revents == 0) continue;
      UniqueFd& fd = slot == kOut ? child.stdout_fd() : child.stderr_fd();
      if (TRY(drain_stream(fd.get(), *into, room()))) fd.reset();
    }
    if (watched[kIn].revents != 0) feed_input(child.stdin_fd(), pending, sigpipe);
    if (watched[kExit].revents != 0) {
      // Once the child has exited its answer is complete: all it wrote is
      // in the pipes. What it left running ends now, and the pipes are
      // read to what they hold rather than to an end that a leftover
      // holding them (in a session of its own) could put off until the
      // deadline.
      exited = true;
      child.end_leftovers();
      for (auto [fd, into] : {std::pair{&child.stdout_fd(), &result.stdout_bytes},
                              std::pair{&child.stderr_fd(), &result.stderr_bytes}}) {
        if (!*fd) continue;
        TRY(drain_held(fd->get(), *into, room()));
        fd->reset();
      }
    }
  }
}

}  // namespace platform
