#pragma once

// One started child process and the parent's ends of its pipes. The child
// leads a process group of its own, so whatever it starts in turn can be
// stopped with it, and is when the child is collected (with whatever still
// holds its output pipes, in the group or not). Dropping a child that has not been reaped
// kills the whole group with SIGKILL and reaps the child: nothing is left running on our behalf and
// no zombie stays behind.
#include <sys/types.h>

#include <expected>
#include <optional>

#include "platform/process_spec.h"
#include "platform/unique_fd.h"

namespace platform {

class ChildProcess {
 public:
  // Starts `spec.program` with posix_spawn. Standard output and error are
  // pipes; standard input is a pipe when the request carries input text,
  // else the null device. Descriptors of ours above 2 are closed in the
  // child and every signal starts at its default. Fails with NotFound or StartFailed.
  static std::expected<ChildProcess, ProcessError> spawn(const ProcessSpec& spec);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // Readable once the child has exited.
  int exit_fd() const { return pidfd_.get(); }
  // Non-blocking; empty when the request carried no input text.
  UniqueFd& stdin_fd() { return stdin_; }
  UniqueFd& stdout_fd() { return stdout_; }
  UniqueFd& stderr_fd() { return stderr_; }

  // Ends what the child left running, unless its ProcessSpec asked to
  // keep it: its process group, and any process of ours that holds one of
  // its output pipes (a helper that took the child's standard output into
  // a session of its own, out of the group's reach). Call it before the
  // child is reaped, while its group still exists.
  void end_leftovers();

  // Ends the leftovers as above, then waits for the child to end and
  // collects it. The exit code is absent when a signal ended it.
  std::expected<std::optional<int>, OsError> reap();

 private:
  ChildProcess() = default;
  void kill_and_reap();

  pid_t pid_ = -1;
  bool end_group_ = true;
  UniqueFd pidfd_;
  UniqueFd stdin_;
  UniqueFd stdout_;
  UniqueFd stderr_;
};

}  // namespace platform
