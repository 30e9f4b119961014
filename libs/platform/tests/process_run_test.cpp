#include "platform/process_run.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/fakes/temp_dir.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

ProcessSpec shell(std::string script) {
  return ProcessSpec{.program = "/bin/sh", .args = {"-c", std::move(script)}};
}

std::expected<ProcessExit, ProcessError> run_for(
    const ProcessSpec& spec, std::chrono::nanoseconds timeout = 10s, std::stop_token stop = {},
    std::size_t max_output_bytes = kMaxProcessOutputBytes) {
  return run_process(spec, timeout, std::move(stop), max_output_bytes);
}

// True once `pid` is neither running nor left as a zombie.
bool process_gone(pid_t pid) {
  for (int tries = 0; tries < 1000; ++tries) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // A dead orphan waits for its new parent (init) to collect it.
    if (line.substr(line.rfind(')') + 2, 1) == "Z") return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

pid_t read_pid(const std::filesystem::path& file) {
  for (int tries = 0; tries < 1000; ++tries) {
    std::ifstream in(file);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(10ms);
  }
  return 0;
}

TEST(ProcessRun, AFinishedChildGivesItsOutputAndExitCode) {
  auto exit = run_for(shell("printf out; printf err >&2; exit 3"));
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->stdout_bytes, "out");
  EXPECT_EQ(exit->stderr_bytes, "err");
  EXPECT_EQ(exit->code, 3);
}

TEST(ProcessRun, AChildEndedBySignalHasNoExitCode) {
  auto exit = run_for(shell("kill -9 $$"));
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, std::nullopt);
}

TEST(ProcessRun, StandardInputIsFedAndClosed) {
  auto spec = shell("cat; echo end");
  spec.stdin_text = std::string(3 << 20, 'x');
  auto exit = run_for(spec);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->stdout_bytes, std::string(3 << 20, 'x') + "end\n");

  // Without a text the child reads the null device: an empty, closed input.
  auto empty = run_for(shell("cat; echo end"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->stdout_bytes, "end\n");
}

TEST(ProcessRun, InputTheChildNeverReadsIsDroppedQuietly) {
  auto spec = shell("exit 0");
  spec.stdin_text = std::string(4 << 20, 'x');
  auto exit = run_for(spec);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 0);
}

TEST(ProcessRun, LargeOutputOnBothStreamsAtOnceDoesNotBlock) {
  auto exit = run_for(shell("head -c 3000000 /dev/zero >&2 & head -c 3000000 /dev/zero; wait"));
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->stdout_bytes.size(), 3000000u);
  EXPECT_EQ(exit->stderr_bytes.size(), 3000000u);
}

TEST(ProcessRun, TheEnvironmentIsExactlyTheSpecsAndALaterNameWins) {
  ProcessSpec spec{.program = "/usr/bin/env"};
  auto empty = run_for(spec);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->stdout_bytes, "");

  spec.env = {{"A", "1"}, {"B", "2"}, {"A", "3"}};
  auto exit = run_for(spec);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->stdout_bytes, "B=2\nA=3\n");
}

TEST(ProcessRun, TheChildStartsInTheGivenFolder) {
  fakes::TempDir temp;
  auto spec = shell("pwd -P");
  spec.cwd = temp.path();
  auto exit = run_for(spec);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->stdout_bytes, std::filesystem::canonical(temp.path()).string() + "\n");
}

TEST(ProcessRun, StartFailuresAreTold) {
  fakes::TempDir temp;
  auto missing = run_for(ProcessSpec{.program = temp.path() / "no-such-agent"});
  EXPECT_EQ(missing.error(), (ProcessError{ProcessFailure::NotFound, OsError{ENOENT}}));

  auto not_executable = run_for(ProcessSpec{.program = temp.path()});
  EXPECT_EQ(not_executable.error(), (ProcessError{ProcessFailure::StartFailed, OsError{EACCES}}));

  auto with_nul = run_for(ProcessSpec{.program = "/bin/true", .args = {std::string("a\0b", 3)}});
  EXPECT_EQ(with_nul.error(), (ProcessError{ProcessFailure::StartFailed, OsError{EINVAL}}));
}

TEST(ProcessRun, OneArgumentMayHoldJustUnder128KiB) {
  // The kernel's limit for a single argument, its terminating NUL included.
  constexpr std::size_t kLimit = 128 * 1024;
  auto fits = run_for(ProcessSpec{.program = "/bin/true", .args = {std::string(kLimit - 1, 'x')}});
  EXPECT_TRUE(fits.has_value());
  auto too_long = run_for(ProcessSpec{.program = "/bin/true", .args = {std::string(kLimit, 'x')}});
  EXPECT_EQ(too_long.error(), (ProcessError{ProcessFailure::StartFailed, OsError{E2BIG}}));
}

TEST(ProcessRun, OutputIsCappedOnBothStreamsTogether) {
  struct Case {
    std::string script;
    bool fits;
  };
  const Case cases[] = {
      {"printf 12345; printf 12345 >&2", true},
      {"printf 12345; printf 123456 >&2", false},
      {"printf 12345678901", false},
  };
  for (const auto& c : cases) {
    auto exit = run_for(shell(c.script), 10s, {}, 10);
    if (c.fits) {
      EXPECT_TRUE(exit.has_value()) << c.script;
    } else {
      EXPECT_EQ(exit.error(), ProcessError{ProcessFailure::OutputTooLarge}) << c.script;
    }
  }
}

// The child and what it started, killed and collected when the run gives up.
// `then` runs after both have started.
void expect_stopped_with_its_children(ProcessFailure failure, std::chrono::nanoseconds timeout,
                                      std::stop_source& stop, std::string_view then = "",
                                      std::size_t max_output_bytes = kMaxProcessOutputBytes) {
  fakes::TempDir temp;
  auto child_file = temp.path() / "child";
  auto grandchild_file = temp.path() / "grandchild";
  auto spec = shell("echo $$ > '" + child_file.string() + "'; sleep 30 & echo $! > '" +
                    grandchild_file.string() + "'\n" + std::string(then) + "\nwait");
  std::jthread canceller;
  if (failure == ProcessFailure::Cancelled) {
    canceller = std::jthread([&] {
      read_pid(grandchild_file);
      stop.request_stop();
    });
  }
  auto started = std::chrono::steady_clock::now();
  auto run = run_for(spec, timeout, stop.get_token(), max_output_bytes);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_EQ(run.error(), ProcessError{failure});
  pid_t child = read_pid(child_file);
  pid_t grandchild = read_pid(grandchild_file);
  ASSERT_GT(child, 0);
  ASSERT_GT(grandchild, 0);
  // The direct child is collected before the run returns.
  EXPECT_EQ(::kill(child, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_TRUE(process_gone(grandchild));
}

TEST(ProcessRun, WhatAChildLeavesRunningInItsGroupEndsWhenItExits) {
  // The helper keeps none of the child's streams, so nothing waits for it.
  auto exit = run_for(shell("sleep 300 </dev/null >/dev/null 2>&1 & echo $!"));
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  const pid_t helper = std::stoi(exit->stdout_bytes);
  ASSERT_GT(helper, 0);
  EXPECT_TRUE(process_gone(helper));
}

// A helper that keeps the child's standard output, even from a session of
// its own where the group's kill does not reach, neither holds the run
// back to its deadline nor outlives it.
TEST(ProcessRun, AChildsAnswerEndsTheRunWhateverStillHoldsItsOutput) {
  fakes::TempDir temp;
  const auto helper_file = temp.path() / "helper";
  for (const std::string_view detach : {"", "setsid "}) {
    SCOPED_TRACE(detach);
    std::filesystem::remove(helper_file);
    auto spec = shell(std::string(detach) + "sh -c 'echo $$ > \"" + helper_file.string() +
                      "\"; exec sleep 300' &\n" + "while [ ! -s '" + helper_file.string() +
                      "' ]; do sleep 0.01; done\nprintf answer; printf done >&2");
    const auto started = std::chrono::steady_clock::now();
    auto exit = run_for(spec, 60s);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    ASSERT_TRUE(exit) << static_cast<int>(exit.error().failure);
    EXPECT_EQ(exit->stdout_bytes, "answer");
    EXPECT_EQ(exit->stderr_bytes, "done");
    EXPECT_EQ(exit->code, 0);
    const pid_t helper = read_pid(helper_file);
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(process_gone(helper));
  }
}

// After each run the holders of its output pipes are ended; a child that
// another thread is starting in that moment holds copies of every open
// file, that pipe's too, until it starts its program, and is no holder.
TEST(ProcessRun, RunsAtOnceNeverEndEachOther) {
  constexpr int kThreads = 8;
  constexpr int kRuns = 40;
  std::atomic<int> ended_otherwise{0};
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < kRuns; ++i) {
          auto exit = run_for(shell("printf ok"), 60s);
          if (!exit || exit->code != 0 || exit->stdout_bytes != "ok") ++ended_otherwise;
        }
      });
    }
  }
  EXPECT_EQ(ended_otherwise, 0);
}

TEST(ProcessRun, ATimeOutKillsTheChildAndWhatItStarted) {
  std::stop_source unused;
  expect_stopped_with_its_children(ProcessFailure::TimedOut, 2s, unused);
}

TEST(ProcessRun, CancellingKillsTheChildAndWhatItStarted) {
  std::stop_source stop;
  expect_stopped_with_its_children(ProcessFailure::Cancelled, 30s, stop);
}

TEST(ProcessRun, OutputPastTheCapKillsTheChildAndWhatItStarted) {
  std::stop_source unused;
  // Far more than the cap, and endless: only the kill ends the child.
  expect_stopped_with_its_children(ProcessFailure::OutputTooLarge, 30s, unused,
                                   "head -c 1000000 /dev/zero; sleep 30", 64 * 1024);
}

TEST(ProcessRun, AStopRequestedBeforeTheStartCancelsAtTheFirstLook) {
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(run_for(shell("exit 0"), 10s, stop.get_token()).error(),
            ProcessError{ProcessFailure::Cancelled});
  EXPECT_EQ(run_for(shell("exit 0"), 0s).error(), ProcessError{ProcessFailure::TimedOut});
}

}  // namespace
}  // namespace platform
