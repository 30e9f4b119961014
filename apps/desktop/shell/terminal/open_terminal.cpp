/*
 * Opens a visible terminal that runs one shell line. open_terminal_with_command tries kTerminals
 * in order and uses find_program to look each one up along the colon-separated path. terminal_args
 * builds that program's arguments, and start_detached spawns it in a new session. The first
 * successful spawn ends the search. If no program is found or every spawn fails, the last failure
 * is logged and the caller gets an Unsupported error that carries the line.
 */
#include "shell/terminal/open_terminal.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <ranges>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "platform/spawn_lock.h"
#include "quor-core/log.h"

extern char** environ;

namespace vantorium_desktop_lib::terminal {
namespace {

constexpr std::string_view kLogTarget = "vantorium_desktop_lib::terminal";
constexpr std::string_view kTitle = "Vantorium setup";

// Returns the first folder in `path_env` that holds a regular, executable file called `name`.
// Empty entries are skipped rather than read as the current folder, and a filesystem error while
// checking counts as not found.
std::optional<std::filesystem::path> find_program(std::string_view name,
                                                  std::optional<std::string_view> path_env) {
  if (!path_env) return std::nullopt;
  for (const auto part : std::views::split(*path_env, ':')) {
    const std::string_view folder(part);
    if (folder.empty()) continue;
    auto candidate = std::filesystem::path(folder) / name;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

// Detached from us (a session of its own, no streams of ours), and reaped
// by a thread of its own so it never lingers as a zombie.
std::expected<void, std::string> start_detached(const std::filesystem::path& program,
                                                const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // argv[0] is the bare file name; `name` must outlive posix_spawn because argv points into its
  // buffer.
  std::string name = program.filename().string();
  argv.push_back(name.data());
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // In the child, stdin is reopened read-only on /dev/null and stdout and stderr write-only, so
  // the terminal never shares our streams.
  for (const int fd : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  auto spawning = platform::lock_spawning();
  const int error =
      ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  spawning.unlock();
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns an errno value instead of setting errno, so the value is turned into text
  // through the generic category.
  if (error != 0) return std::unexpected(std::error_code(error, std::generic_category()).message());
  // pid is captured by value because this frame returns at once; the detached thread blocks in
  // waitpid until the terminal exits.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return {};
}

}  // namespace

std::vector<std::string> terminal_args(std::string_view terminal, std::string_view line) {
  // The window stays open with the user's shell once the line has run.
  std::string script = fmt::format("{}\nexec \"${{SHELL:-/bin/sh}}\"", line);
  // The script is `line`, then a newline, then exec of $SHELL or /bin/sh; the braces are doubled
  // because fmt reads single ones as fields. gnome-terminal takes the title flag and "--", and
  // xterm takes -T and -e.
  if (terminal == "gnome-terminal") {
    return {"--title", std::string(kTitle), "--", "sh", "-c", std::move(script)};
  }
  if (terminal == "xterm") {
    return {"-T", std::string(kTitle), "-e", "sh", "-c", std::move(script)};
  }
  // Any other name, x-terminal-emulator and konsole included, gets only -e with no title.
  return {"-e", "sh", "-c", std::move(script)};
}

std::expected<void, engine::ApiError> open_terminal_with_command(
    std::string_view line, std::optional<std::string_view> path_env) {
  // This text survives only when no listed program is found; each failed spawn overwrites it.
  std::string last_error = "no terminal program found";
  for (const std::string_view terminal : kTerminals) {
    const auto program = find_program(terminal, path_env);
    if (!program) continue;
    auto started = start_detached(*program, terminal_args(terminal, line));
    if (started) return {};
    last_error = started.error();
  }
  quor_core::log::warn(kLogTarget, "cannot open terminal", {{"error", last_error}});
  return std::unexpected(
      engine::ApiError(engine::ErrorCode::Unsupported,
                       fmt::format("Could not open a terminal. Run this yourself: {}", line)));
}

}  // namespace vantorium_desktop_lib::terminal
