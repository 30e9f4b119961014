/*
 * Checks that the generated API declaration text is valid TypeScript by writing it into a fresh
 * temporary folder and running the compiler at the VANTORIUM_TSC path with --noEmit and --strict.
 * SetUp makes that folder for each test and TearDown removes it. tsc writes the source, spawns the
 * compiler with stdout and stderr sent to one log file, waits for it, and returns the exit code
 * with the log text. One test expects the plain text to pass, and the other adds an undeclared
 * name to show that a failure surfaces.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/commands/api_declaration.h"

// Passed to posix_spawn so that the compiler inherits this process's environment.
extern char** environ;

namespace engine::api {
namespace {

namespace fs = std::filesystem;

struct TscRun {
  int exit_code = -1;
  std::string output;
};

// Runs the pinned TypeScript compiler on one source text, in a folder of its
// own so that no project configuration nearby takes part.
class TypeCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(VANTORIUM_TSC))
        << VANTORIUM_TSC << " is missing; run scripts/install-deps.sh";
    // mkdtemp replaces the trailing XXXXXX in the buffer and creates the folder, so on success the
    // buffer holds the new path.
    std::string pattern = (fs::temp_directory_path() / "api-decl-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  TscRun tsc(const std::string& source) {
    const fs::path file = dir_ / "api.ts";
    const fs::path log = dir_ / "tsc.log";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the compiler is spawned.
    std::ofstream(file, std::ios::binary) << source;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens the log as its stdout and truncates it, then stderr is duplicated onto it,
    // so both streams land in one file.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::string program = VANTORIUM_TSC;
    std::string no_emit = "--noEmit", strict = "--strict", path = file.string();
    char* argv[] = {program.data(), no_emit.data(), strict.data(), path.data(), nullptr};
    pid_t pid = 0;
    TscRun run;
    // If the spawn fails, exit_code stays -1 and the log is still read, possibly as empty text.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      // A compiler killed by a signal also reports -1, which the tests read as a failure.
      run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ostringstream output;
    output << std::ifstream(log).rdbuf();
    run.output = output.str();
    return run;
  }

  fs::path dir_;
};

TEST_F(TypeCheck, GeneratedTextCompilesUnderStrict) {
  const TscRun run = tsc(commands::api_declaration_text());
  EXPECT_EQ(run.exit_code, 0) << run.output;
}

// Proves the check can fail: a name that nothing declares is an error.
TEST_F(TypeCheck, UndeclaredNameFails) {
  const TscRun run =
      tsc(commands::api_declaration_text() + "export type Broken = { x: Undeclared, };\n");
  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.output.find("Undeclared"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace engine::api
