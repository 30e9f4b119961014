// engine-host: see host.h. Prints the bridge's endpoint line, then runs
// until its standard input closes or it gets SIGTERM (or SIGINT).
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "quor-core/log.h"
#include "tools/engine-host/host.h"

namespace {

// Returns once standard input is at its end (or unreadable) or one of the
// signals of `signals` has come; they are blocked, so they only arrive here.
void wait_for_exit(int signals) {
  pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}};
  char discard[4096];
  while (true) {
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[1].revents != 0) return;
    if (watched[0].revents != 0 && ::read(STDIN_FILENO, discard, sizeof discard) <= 0) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The logger writes to standard output, which here carries the endpoint
  // line alone: the line goes to the output as it came, logs to standard
  // error.
  FILE* endpoint_out = ::fdopen(::dup(STDOUT_FILENO), "w");
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  quor_core::log::init_from_env();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto options = engine_host::parse_options(args);
  if (!options) {
    std::fprintf(stderr, "engine-host: %s\n%s\n", options.error().c_str(),
                 engine_host::kUsage.data());
    return 2;
  }

  // Blocked before any thread starts, so every thread inherits the mask and
  // the signals wait for the signalfd.
  sigset_t exit_signals;
  sigemptyset(&exit_signals);
  sigaddset(&exit_signals, SIGTERM);
  sigaddset(&exit_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &exit_signals, nullptr);
  const int signals = ::signalfd(-1, &exit_signals, SFD_CLOEXEC);

  auto host = engine_host::start_host(*options);
  if (!host) {
    std::fprintf(stderr, "engine-host: %s\n", host.error().c_str());
    return 1;
  }
  std::fprintf(endpoint_out, "%s\n", engine_host::endpoint_line(**(*host)->bridge()).c_str());
  std::fflush(endpoint_out);
  wait_for_exit(signals);
  return 0;
}
