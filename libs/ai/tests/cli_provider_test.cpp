/*
 * Tests the shared CLI frame through ClaudeCodeProvider, with shell-script fakes that log each
 * call in a ".calls" file beside the script. It covers where a copy is found (a pinned path,
 * discovered folders, or the newest copy once installations() has run) and that a missing copy is
 * NotInstalled. It also covers when the help text and a positive sign-in status are cached and
 * when they are asked again. Finally it checks that a hanging agent ends by time-out or by its
 * stop token for Claude Code, Codex and OpenCode alike.
 */
#include "ai/cli/cli_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "ai/providers/claude_code.h"
#include "ai/providers/codex.h"
#include "ai/providers/opencode.h"
#include "libs/ai/tests/fake_cli_host.h"

namespace ai {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeCli;

constexpr std::string_view kSignedIn =
    R"(printf '%s' '{"loggedIn":true,"authMethod":"claude.ai","apiProvider":"firstParty"}')";
// A version that reads its system prompt from a file: the input is the prompt alone.
constexpr std::string_view kHelp =
    "echo '--print --tools <list> --output-format --system-prompt-file <file>'";
// Echoes standard input back as the result, so a request for "hello" answers "hello".
constexpr std::string_view kAnswer =
    R"sh(printf '{"subtype":"success","is_error":false,"result":"%s"}' "$(/bin/cat)")sh";

// The frame, seen through Claude Code: the simplest provider on top of it.
class CliFrameTest : public ::testing::Test {
 protected:
  fs::path install(const FakeCli& fake, std::string_view folder = "bin") const {
    return fakes_.install(AiProviderId::ClaudeCode, fake, folder);
  }
  providers::ClaudeCodeProvider provider(cli::CliConfig config = {}) const {
    return providers::ClaudeCodeProvider(std::move(config), fakes_.host());
  }
  // Folds errors into the returned text, so tests can compare either outcome as a single string.
  static std::string answer_of(const AiProvider& provider) {
    auto answer = provider.complete({.prompt = "hello", .timeout = 10s}, {});
    return answer ? answer->text : "error: " + answer.error().detail();
  }
  // Counts the lines of the fake's call log that equal this call exactly.
  static long calls_of(const fs::path& script, std::string_view call) {
    return std::ranges::count(testing::fake_cli_calls(script), call);
  }

  testing::FakeCliHost fakes_;
};

// The pin points at a copy outside any discovered folder. A pin naming a directory or a missing
// path falls back to the copy found in "bin".
TEST_F(CliFrameTest, APinnedFileRunsEvenWithoutDiscoveryAndABadPinFallsBackToDiscovery) {
  auto pinned = install({.status = std::string(kSignedIn),
                         .help = std::string(kHelp),
                         .run = "printf '%s' '{\"result\":\"pinned\"}'"},
                        "elsewhere");
  EXPECT_EQ(answer_of(provider({.pinned_path = pinned})), "pinned");

  install({.status = std::string(kSignedIn),
           .help = std::string(kHelp),
           .run = "printf '%s' '{\"result\":\"found\"}'"});
  for (const auto& bad_pin : {fakes_.dir() / "elsewhere", fakes_.dir() / "deleted"}) {
    EXPECT_EQ(answer_of(provider({.pinned_path = bad_pin})), "found") << bad_pin;
  }
}

// The copy in "bin" answers first. After installations() lists both copies, newest first by
// reported version, the newer one in home/.local/bin answers.
TEST_F(CliFrameTest, TheFirstFoundCopyRunsUntilInstallationsNameTheNewest) {
  install({.status = std::string(kSignedIn), .help = std::string(kHelp), .run = "echo 1.0.0"});
  install({.status = std::string(kSignedIn), .help = std::string(kHelp), .run = "echo 2.0.0"},
          "home/.local/bin");
  auto frame = provider();

  EXPECT_EQ(answer_of(frame), "1.0.0\n");
  auto found = frame.installations();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found.front().version, "2.0.0");
  EXPECT_EQ(answer_of(frame), "2.0.0\n");
}

TEST_F(CliFrameTest, NoCopyAnywhereIsNotInstalled) {
  auto answer = provider().complete({.prompt = "hello"}, {});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(),
            AiError("no installation found", AiProviderId::ClaudeCode, AiErrorKind::NotInstalled));
}

// A whitespace-only help text is probed again on each of the three answers, while a real one is
// probed once. The call log is removed after install so each pass counts from zero.
TEST_F(CliFrameTest, HelpTextIsCachedOnlyWhenItIsNotBlank) {
  for (auto [help, probes] : {std::pair{std::string(kHelp), 1}, {"printf '  \\n'", 3}}) {
    auto fake =
        install({.status = std::string(kSignedIn), .help = help, .run = std::string(kAnswer)});
    fs::remove(fake.string() + ".calls");
    auto frame = provider();
    for (int i = 0; i < 3; ++i) answer_of(frame);
    EXPECT_EQ(calls_of(fake, "--help"), probes) << help;
  }
}

// Two answers share one status check. A failed run drops the cached status, so the next answer
// checks again (2), and sign_in_status() always asks (3).
TEST_F(CliFrameTest, APositiveStatusIsKeptUntilARunFailsOrTheStatusIsAsked) {
  // The run fails once: the marker file makes the second run fail.
  auto fake = install({.status = std::string(kSignedIn),
                       .help = std::string(kHelp),
                       .run = "if [ -e \"$0.fail\" ]; then exit 1; fi; " + std::string(kAnswer)});
  auto frame = provider();
  const auto status_calls = [&] { return calls_of(fake, "auth status --json"); };

  EXPECT_EQ(answer_of(frame), "hello");
  EXPECT_EQ(answer_of(frame), "hello");
  EXPECT_EQ(status_calls(), 1);
  std::ofstream(fake.string() + ".fail") << "";
  EXPECT_NE(answer_of(frame), "hello");
  fs::remove(fake.string() + ".fail");
  EXPECT_EQ(answer_of(frame), "hello");
  EXPECT_EQ(status_calls(), 2);
  EXPECT_TRUE(frame.sign_in_status({}).value().signed_in);
  EXPECT_EQ(status_calls(), 3);
}

// A negative status is never cached. Help is never probed, so the status check comes before the
// help check.
TEST_F(CliFrameTest, ANegativeStatusIsAskedAgainEveryTime) {
  auto fake = install({.status = R"(printf '%s' '{"loggedIn":false}')",
                       .help = std::string(kHelp),
                       .run = std::string(kAnswer)});
  auto frame = provider();
  for (int i = 0; i < 2; ++i) {
    auto answer = frame.complete({.prompt = "hello"}, {});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), AiError("Run `claude auth login` to sign in.",
                                      AiProviderId::ClaudeCode, AiErrorKind::NotSignedIn));
  }
  EXPECT_EQ(calls_of(fake, "auth status --json"), 2);
  EXPECT_EQ(calls_of(fake, "--help"), 0);
}

// Each fake sleeps 30 s. A 300 ms time-out reports "no answer within 0s", and a stop requested
// after 300 ms ends a 30 s request as Cancelled.
TEST_F(CliFrameTest, AHangingAgentEndsByItsTimeOutOrByTheJobsStopWithItsProvider) {
  struct Agent {
    AiProviderId id;
    std::string status;
    // A plain function pointer is enough because the lambdas below capture nothing.
    std::shared_ptr<const AiProvider> (*make)(cli::CliHost);
  };
  const Agent agents[] = {
      {AiProviderId::ClaudeCode, std::string(kSignedIn),
       [](cli::CliHost host) -> std::shared_ptr<const AiProvider> {
         return std::make_shared<providers::ClaudeCodeProvider>(cli::CliConfig{}, std::move(host));
       }},
      {AiProviderId::Codex, "echo 'Logged in using ChatGPT'",
       [](cli::CliHost host) -> std::shared_ptr<const AiProvider> {
         return std::make_shared<providers::CodexProvider>(cli::CliConfig{}, std::move(host));
       }},
      {AiProviderId::OpenCode, "echo 'OpenAI oauth'",
       [](cli::CliHost host) -> std::shared_ptr<const AiProvider> {
         return std::make_shared<providers::OpenCodeProvider>(cli::CliConfig{}, std::move(host));
       }},
  };
  for (const auto& agent : agents) {
    fakes_.install(agent.id,
                   {.status = agent.status, .help = std::string(kHelp), .run = "/bin/sleep 30"});
    auto provider = agent.make(fakes_.host());

    auto timed_out = provider->complete({.prompt = "hello", .timeout = 300ms}, {});
    ASSERT_FALSE(timed_out);
    EXPECT_EQ(timed_out.error(), AiError("no answer within 0s", agent.id, AiErrorKind::TimedOut));

    std::stop_source stop;
    std::jthread stopper([&stop] {
      std::this_thread::sleep_for(300ms);
      stop.request_stop();
    });
    auto cancelled = provider->complete({.prompt = "hello", .timeout = 30s}, stop.get_token());
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error(), AiError("cancelled", agent.id, AiErrorKind::Cancelled));
  }
}

}  // namespace
}  // namespace ai
