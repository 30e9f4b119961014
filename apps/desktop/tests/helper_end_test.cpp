// The window tests' helpers (session bus, WebDriver) end with a test
// program that aborts: nothing is left holding ctest's output pipe.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>

#include "tests/fakes/end_with_test.h"

namespace {

// A helper that sleeps; with `leads_group`, it leads a process group of its
// own with a second sleeper in it. Writes the pids it starts to `out`.
void start_sleeper(int out, bool leads_group) {
  const pid_t helper = ::fork();
  if (helper == 0) {
    if (leads_group) {
      ::setpgid(0, 0);
      const pid_t member = ::fork();
      if (member == 0) {
        ::execl("/bin/sleep", "sleep", "600", nullptr);
        ::_exit(127);
      }
      (void)!::write(out, &member, sizeof member);
    }
    ::execl("/bin/sleep", "sleep", "600", nullptr);
    ::_exit(127);
  }
  if (leads_group) ::setpgid(helper, helper);  // whichever runs first
  fakes::end_with_test(helper, leads_group);
  (void)!::write(out, &helper, sizeof helper);
}

TEST(HelperEnd, HelpersOfATestProgramThatAbortsEnd) {
  int pids[2];
  int go[2];
  ASSERT_EQ(::pipe2(pids, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    start_sleeper(pids[1], false);
    start_sleeper(pids[1], true);
    char byte = 0;
    (void)!::read(go[0], &byte, 1);
    std::abort();
  }
  ::close(pids[1]);
  ::close(go[0]);

  // The lone helper, then the group's leader and member in either order.
  std::array<pid_t, 3> helpers{};
  std::array<int, 3> pidfds{};
  for (std::size_t i = 0; i < helpers.size(); ++i) {
    ASSERT_EQ(::read(pids[0], &helpers[i], sizeof(pid_t)), static_cast<ssize_t>(sizeof(pid_t)));
    pidfds[i] = static_cast<int>(::syscall(SYS_pidfd_open, helpers[i], 0));
    ASSERT_GE(pidfds[i], 0) << "helper " << i << " is not running";
  }
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(program, &status, 0), program);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;

  for (std::size_t i = 0; i < helpers.size(); ++i) {
    pollfd ended{.fd = pidfds[i], .events = POLLIN, .revents = 0};
    EXPECT_EQ(::poll(&ended, 1, 60'000), 1) << "helper " << i << " still runs";
    ::close(pidfds[i]);
  }
  ::close(pids[0]);
  ::close(go[1]);
}

}  // namespace
