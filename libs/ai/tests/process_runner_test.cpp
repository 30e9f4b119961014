/*
 * Tests SystemProcessRunner by running fake agent scripts written into a temp dir; run_agent
 * writes a body and runs it with a timeout and an optional stop token. The cases check that a
 * nonzero exit is still output and invalid UTF-8 is replaced. They check that the child sees only
 * the given arguments, environment and stdin. They check that timeouts, cancellation, a missing
 * program, an oversized argument and runaway output each become an AiError with no provider.
 */
#include "ai/process_runner.h"

#include <gtest/gtest.h>

#include "libs/ai/tests/fake_agent.h"
#include "tests/fakes/temp_dir.h"

namespace ai {
namespace {

using namespace std::chrono_literals;
using testing::write_fake_agent;

class ProcessRunnerTest : public ::testing::Test {
 protected:
  std::expected<RunOutput, AiError> run_agent(std::string_view body,
                                              std::chrono::nanoseconds timeout = 10s,
                                              std::stop_token stop = {}) {
    auto agent = write_fake_agent(temp_.path() / "agent", body);
    return SystemProcessRunner().run({.program = agent, .timeout = timeout}, std::move(stop));
  }

  fakes::TempDir temp_;
};

// \377 is one invalid byte and gives one replacement character, while \300\257 gives one
// replacement for each byte.
TEST_F(ProcessRunnerTest, AFailingExitIsStillAnOutputAndBadUtf8ReadsAsReplacement) {
  auto output = run_agent(R"(printf 'ok \377 done'; printf 'bad \300\257' >&2; exit 1)");
  ASSERT_TRUE(output.has_value()) << output.error().detail();
  EXPECT_EQ(*output,
            (RunOutput{.stdout = "ok \uFFFD done", .stderr = "bad \uFFFD\uFFFD", .code = 1}));
}

// "*" and "$HOME" arrive as literal arguments with no globbing or substitution, and stdin is
// printed between them and the variables. HOME comes from env, and the API key variable prints
// empty.
TEST_F(ProcessRunnerTest, TheChildGetsTheSpecsArgumentsInputAndNothingElse) {
  auto agent = write_fake_agent(
      temp_.path() / "agent", R"(printf '%s|' "$@"; cat; printf '|%s' "$HOME" "$OPENAI_API_KEY")");
  auto output = SystemProcessRunner().run({.program = agent,
                                           .args = {"one two", "*", "$HOME"},
                                           .env = {{"HOME", "/fake/home"}},
                                           .stdin = "prompt text",
                                           .timeout = 10s},
                                          {});
  ASSERT_TRUE(output.has_value()) << output.error().detail();
  EXPECT_EQ(output->stdout, "one two|*|$HOME|prompt text|/fake/home|");
}

TEST_F(ProcessRunnerTest, FailuresCarryNoProviderAndTheirOwnTexts) {
  struct Case {
    std::string body;
    std::chrono::nanoseconds timeout;
    bool cancelled;
    AiErrorKind kind;
    std::string detail;
  };
  // The detail shows whole seconds, so 1500ms reads as 1s and 0s times out at once. A stop
  // requested before the run gives Cancelled.
  const Case cases[] = {
      {"sleep 30", 1500ms, false, AiErrorKind::TimedOut, "no answer within 1s"},
      {"sleep 30", 0s, false, AiErrorKind::TimedOut, "no answer within 0s"},
      {"sleep 30", 10s, true, AiErrorKind::Cancelled, "cancelled"},
  };
  for (const auto& c : cases) {
    std::stop_source stop;
    if (c.cancelled) stop.request_stop();
    auto output = run_agent(c.body, c.timeout, stop.get_token());
    ASSERT_FALSE(output.has_value());
    EXPECT_EQ(output.error(), AiError(c.detail, std::nullopt, c.kind));
  }

  // A program path that doesn't exist is NotInstalled, with the path in the detail.
  auto missing = temp_.path() / "bin" / "claude";
  EXPECT_EQ(SystemProcessRunner().run({.program = missing, .timeout = 10s}, {}).error(),
            AiError(missing.string() + " not found", std::nullopt, AiErrorKind::NotInstalled));
  // A single 200 KiB argument makes the start fail, and the OS message is carried as Failed.
  auto too_long = SystemProcessRunner().run(
      {.program = "/bin/true", .args = {std::string(200 * 1024, 'x')}, .timeout = 10s}, {});
  EXPECT_EQ(too_long.error(), AiError("failed to start: Argument list too long (os error 7)",
                                      std::nullopt, AiErrorKind::Failed));
  // An agent that never stops printing is stopped at the cap.
  auto endless =
      SystemProcessRunner().run({.program = write_fake_agent(temp_.path() / "yes", "/usr/bin/yes"),
                                 .timeout = 30s,
                                 .max_output_bytes = 1000},
                                {});
  // The cap ends the run as Failed, with the byte limit in the detail rather than a timeout.
  EXPECT_EQ(endless.error(),
            AiError("output larger than 1000 bytes", std::nullopt, AiErrorKind::Failed));
}

}  // namespace
}  // namespace ai
