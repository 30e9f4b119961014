#include "platform/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/spawn_lock.h"
#include "quor-core/try.h"

namespace platform {
namespace {

struct ChildPipe {
  UniqueFd read;
  UniqueFd write;
};

// Close-on-exec, so a child started meanwhile on another thread cannot keep
// one of our pipe ends open and hold back the end of a stream.
std::expected<ChildPipe, ProcessError> open_child_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return std::unexpected(ProcessError{ProcessFailure::StartFailed, OsError::last()});
  }
  return ChildPipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// The NUL-terminated array that execve takes, over strings kept alive here.
class ExecStrings {
 public:
  void add(std::string text) { texts_.push_back(std::move(text)); }
  char* const* terminated() {
    pointers_.clear();
    for (auto& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
    return pointers_.data();
  }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

bool holds_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

// A NUL would silently cut an argument or a variable short, and "=" in a
// name would change which variable is set: both refuse the start instead.
std::expected<void, ProcessError> check_exec_texts(const ProcessSpec& spec) {
  bool bad = holds_nul(spec.program.native());
  for (const auto& arg : spec.args) bad = bad || holds_nul(arg);
  for (const auto& [name, value] : spec.env) {
    bad = bad || name.empty() || name.find('=') != std::string::npos || holds_nul(name) ||
          holds_nul(value);
  }
  if (bad) return std::unexpected(ProcessError{ProcessFailure::StartFailed, OsError{EINVAL}});
  return {};
}

ExecStrings exec_argv(const ProcessSpec& spec) {
  ExecStrings argv;
  argv.add(spec.program.native());
  for (const auto& arg : spec.args) argv.add(arg);
  return argv;
}

// "NAME=value" for each variable; getenv would see the first of two.
ExecStrings exec_envp(const ProcessSpec& spec) {
  ExecStrings envp;
  for (const auto& [name, value] : latest_per_name(spec.env)) envp.add(name + "=" + value);
  return envp;
}

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  // Its own process group; an empty signal mask and default dispositions,
  // whatever this thread has blocked or ignored.
  SpawnAttributes() {
    ::posix_spawnattr_init(&attr_);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setpgroup(&attr_, 0);
    ::posix_spawnattr_setsigmask(&attr_, &none);
    ::posix_spawnattr_setsigdefault(&attr_, &all);
    ::posix_spawnattr_setflags(
        &attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attr_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

// Kills every process but this one whose open files include the pipe of
// `fd`. Only the child was given the other end, so whoever holds it now
// descends from the child (or was handed it by a descendant). Other users'
// processes cannot be looked into and are passed over.
void kill_pipe_holders(int fd) {
  struct stat pipe_status {};
  if (fd < 0 || ::fstat(fd, &pipe_status) != 0 || !S_ISFIFO(pipe_status.st_mode)) return;
  const std::string target = "pipe:[" + std::to_string(pipe_status.st_ino) + "]";
  const pid_t self = ::getpid();
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == self) continue;
    const std::string fd_dir = "/proc/" + std::string(entry->d_name) + "/fd";
    DIR* fds = ::opendir(fd_dir.c_str());
    if (fds == nullptr) continue;
    while (const dirent* open_fd = ::readdir(fds)) {
      char link[64];
      const ssize_t length = ::readlinkat(::dirfd(fds), open_fd->d_name, link, sizeof link);
      if (length > 0 && std::string_view(link, static_cast<std::size_t>(length)) == target) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        break;
      }
    }
    ::closedir(fds);
  }
  ::closedir(proc);
}

ProcessError start_error(int code) {
  return ProcessError{code == ENOENT ? ProcessFailure::NotFound : ProcessFailure::StartFailed,
                      OsError{code}};
}

}  // namespace

std::expected<ChildProcess, ProcessError> ChildProcess::spawn(const ProcessSpec& spec) {
  TRY(check_exec_texts(spec));
  auto out = TRY(open_child_pipe());
  auto err = TRY(open_child_pipe());
  std::optional<ChildPipe> in;
  if (spec.stdin_text) in = TRY(open_child_pipe());

  SpawnActions actions;
  if (in) {
    ::posix_spawn_file_actions_adddup2(actions.get(), in->read.get(), 0);
  } else {
    ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  }
  ::posix_spawn_file_actions_adddup2(actions.get(), out.write.get(), 1);
  ::posix_spawn_file_actions_adddup2(actions.get(), err.write.get(), 2);
  // Our database, sockets and lock files are no business of an agent.
  ::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
  if (spec.cwd) ::posix_spawn_file_actions_addchdir_np(actions.get(), spec.cwd->c_str());
  SpawnAttributes attributes;

  auto argv = exec_argv(spec);
  auto envp = exec_envp(spec);
  ChildProcess child;
  child.end_group_ = !spec.keep_group_after_exit;
  // glibc reports a failed exec (a missing program, E2BIG) as the result of
  // posix_spawn itself, so no error pipe of our own is needed.
  auto spawning = lock_spawning();
  if (int code = ::posix_spawn(&child.pid_, spec.program.c_str(), actions.get(), attributes.get(),
                               argv.terminated(), envp.terminated());
      code != 0) {
    child.pid_ = -1;
    return std::unexpected(start_error(code));
  }
  spawning.unlock();
  child.pidfd_ = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, child.pid_, 0)));
  if (!child.pidfd_)
    return std::unexpected(ProcessError{ProcessFailure::StartFailed, OsError::last()});
  if (in) {
    child.stdin_ = std::move(in->write);
    ::fcntl(child.stdin_.get(), F_SETFL, O_NONBLOCK);
  }
  child.stdout_ = std::move(out.read);
  child.stderr_ = std::move(err.read);
  return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      end_group_(other.end_group_),
      pidfd_(std::move(other.pidfd_)),
      stdin_(std::move(other.stdin_)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)) {}

ChildProcess::~ChildProcess() {
  kill_and_reap();
}

void ChildProcess::end_leftovers() {
  if (pid_ <= 0 || !end_group_) return;
  // What the child left running in its group (a server it started, a
  // helper that closed its output) ends with it. Until the child is
  // reaped the group keeps its id, so the signal reaches no stranger.
  ::kill(-pid_, SIGKILL);
  const auto spawning = lock_spawning();
  kill_pipe_holders(stdout_.get());
  kill_pipe_holders(stderr_.get());
}

std::expected<std::optional<int>, OsError> ChildProcess::reap() {
  if (pid_ <= 0) return std::unexpected(OsError{ECHILD});
  end_leftovers();
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(OsError::last());
  }
  pid_ = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return std::nullopt;
}

void ChildProcess::kill_and_reap() {
  if (pid_ <= 0) return;
  // The pid cannot be reused before the reap below, so neither signal can
  // reach a stranger. The second covers a child that left our group; the
  // reap ends what holds its pipes.
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  (void)reap();
}

}  // namespace platform
