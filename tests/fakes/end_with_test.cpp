#include "tests/fakes/end_with_test.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace fakes {
namespace {

struct Record {
  int op;  // 1 add, 2 add as a group, 3 forget
  pid_t pid;
};

constexpr int kAdd = 1;
constexpr int kAddGroup = 2;
constexpr int kForget = 3;
constexpr int kMaxHelpers = 256;

struct Helper {
  pid_t pid;
  int pidfd;  // -1 for a group
};

// The watcher: collects the records until the test program's end of the
// pipe closes, then signals what is still registered. A pidfd is taken at
// registration so a recycled process id is never signalled.
[[noreturn]] void watch(int fd) {
  Helper helpers[kMaxHelpers];
  int count = 0;
  Record record{};
  for (;;) {
    const ssize_t got = ::read(fd, &record, sizeof record);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof record)) break;
    if (record.op == kForget) {
      for (int i = 0; i < count; ++i) {
        if (helpers[i].pid != record.pid) continue;
        if (helpers[i].pidfd >= 0) ::close(helpers[i].pidfd);
        helpers[i] = helpers[--count];
        break;
      }
    } else if (count < kMaxHelpers) {
      const int pidfd =
          record.op == kAdd ? static_cast<int>(::syscall(SYS_pidfd_open, record.pid, 0)) : -1;
      if (record.op == kAddGroup || pidfd >= 0) helpers[count++] = {record.pid, pidfd};
    }
  }
  for (int i = 0; i < count; ++i) {
    if (helpers[i].pidfd >= 0) {
      ::syscall(SYS_pidfd_send_signal, helpers[i].pidfd, SIGTERM, nullptr, 0);
    } else {
      ::kill(-helpers[i].pid, SIGTERM);
    }
  }
  ::_exit(0);
}

std::atomic<int> watcher_fd{-1};
// The process that started the watcher: a child forked from a test needs
// a watcher of its own, which sees that child's end.
std::atomic<pid_t> watcher_owner{0};

int start_watcher() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    // Hold nothing of the test's: no pipe another process waits on to
    // close, no output ctest reads.
    if (::dup2(ends[0], 3) != 3) ::_exit(1);
    ::close_range(4, ~0U, 0);
    const int null = ::open("/dev/null", O_RDWR);
    for (int target = 0; target < 3; ++target) ::dup2(null, target);
    if (null > 3) ::close(null);
    watch(3);
  }
  ::close(ends[0]);
  return ends[1];
}

int watcher() {
  const pid_t self = ::getpid();
  if (watcher_owner.load() == self) return watcher_fd.load();
  static std::atomic_flag starting;
  while (starting.test_and_set()) {
  }
  if (watcher_owner.load() != self) {
    watcher_fd.store(start_watcher());
    watcher_owner.store(self);
  }
  starting.clear();
  return watcher_fd.load();
}

void send(Record record) {
  const int fd = watcher();
  while (::write(fd, &record, sizeof record) < 0 && errno == EINTR) {
  }
}

}  // namespace

void end_with_test(pid_t pid, bool whole_group) {
  send({whole_group ? kAddGroup : kAdd, pid});
}

void forget_helper(pid_t pid) {
  if (watcher_owner.load() == ::getpid()) send({kForget, pid});
}

}  // namespace fakes
