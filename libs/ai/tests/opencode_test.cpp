/*
 * Tests the OpenCode provider in two layers. The first is the pure functions that build its
 * command line and read its output; the second is the provider itself running fake opencode
 * scripts installed through FakeCliHost. The readers turn credential listings into a SignInStatus,
 * model lines into ModelInfo, and JSON event lines into the answer text or an AiError. The
 * provider tests drive the structured completion loop and a ProviderChain through these fakes. The
 * scripts check the environment, arguments and stdin they receive.
 */
#include "ai/providers/opencode.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ai/chain.h"
#include "ai/providers/claude_code.h"
#include "ai/providers/opencode_reading.h"
#include "ai/structured/complete.h"
#include "libs/ai/tests/fake_cli_host.h"

namespace ai::providers {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Args = std::vector<std::string>;

TEST(OpenCodeArguments, CarryTheModelWithItsEffortAndNoMessage) {
  // Pins the exact size of the built-in config and its tool count, so any edit to kOpenCodeConfig
  // shows up here.
  EXPECT_EQ(kOpenCodeConfig.size(), 273u);
  EXPECT_EQ(json::parse(kOpenCodeConfig).at("tools").size(), 11u);

  // An effort is appended after # only when the model has none. No model gives no spec, even with
  // an effort.
  EXPECT_EQ(opencode_model_spec("vendor/model-b", "low"), "vendor/model-b#low");
  EXPECT_EQ(opencode_model_spec("vendor/model-b#high", "low"), "vendor/model-b#high");
  EXPECT_EQ(opencode_model_spec("vendor/model-b", std::nullopt), "vendor/model-b");
  EXPECT_EQ(opencode_model_spec(std::nullopt, "high"), std::nullopt);

  // --standalone and --model are added after the fixed run --format json, and the prompt never
  // becomes an argument.
  EXPECT_EQ(opencode_arguments(false, std::nullopt), (Args{"run", "--format", "json"}));
  EXPECT_EQ(opencode_arguments(true, "v/m#low"),
            (Args{"run", "--format", "json", "--standalone", "--model", "v/m#low"}));
}

// A header, two oauth lines, CRLF endings and a blank line are expected to read as 3 connected
// providers, with stderr ignored.
TEST(OpenCodeReading, CountsCredentialLinesAndReadsModelLines) {
  auto status =
      read_opencode_credentials({.stdout = "Credentials\r\n  Anthropic oauth\n\nOpenAI OAuth\r\n",
                                 .stderr = "ENVIRONMENT x"});
  EXPECT_EQ(status, (SignInStatus{.account = "3 connected provider(s)", .signed_in = true}));
  EXPECT_EQ(read_opencode_credentials({.stdout = "0 credentials", .code = 0}),
            (SignInStatus{.detail = "Run `opencode auth login` to connect a model provider."}));

  const std::vector<ModelInfo> expected = {{.id = "a/b", .label = "a/b"},
                                           {.id = "c/d:e", .label = "c/d:e"},
                                           {.id = "a/b", .label = "a/b"}};
  // Model lines are trimmed and kept in order, duplicates included. The "Models" header and the
  // sentence with spaces are dropped.
  EXPECT_EQ(read_opencode_models("Models\n  a/b  \nsee vendor/x docs\nc/d:e\r\na/b"), expected);
}

// Text parts concatenate and non-JSON lines are skipped. Reasoning and tool events are skipped,
// and a message event's text is taken. A part whose type is not a string still adds its text.
// Output with no JSON is returned verbatim, while a bare number gives an empty answer. The first
// error ends reading: data.message is preferred over message, a missing message becomes "unknown
// error", and an empty error object falls back to the top-level message. Each error detail is
// prefixed with the exit code and stderr.
TEST(OpenCodeEvents, JoinTextPiecesAndStopAtTheFirstError) {
  struct Case {
    std::string out;
    std::string text;  // the answer, or the error's detail
    bool ok = true;
  };
  const Case cases[] = {
      {R"({"type":"text","part":{"type":"text","text":"Hel"}}
not json
{"type":"text","part":{"type":"text","text":"lo"}})",
       "Hello"},
      {R"({"type":"text","part":{"type":"reasoning","text":"hmm"}}
{"type":"message","text":"top"}
{"type":"tool","text":"skipped"}
{"error":null,"part":{"text":"!","type":5}})",
       "top!"},
      {"  plain text\n", "  plain text\n"},
      {"7", ""},
      {R"({"type":"error","error":{"data":{"message":"quota exceeded"},"message":"second"}}
{"type":"text","part":{"text":"never read"}})",
       "exit code 0: err\nquota exceeded", false},
      {R"({"type":"error"})", "exit code 0: err\nunknown error", false},
      {R"({"error":"plain","message":"fourth"})", "exit code 0: err\nplain", false},
      {R"({"error":{},"message":"fourth"})", "exit code 0: err\nfourth", false},
  };
  for (const auto& c : cases) {
    auto answer = read_opencode_events({.stdout = c.out, .stderr = "err", .code = 0});
    ASSERT_EQ(answer.has_value(), c.ok) << c.out;
    EXPECT_EQ(answer ? answer->text : answer.error().detail(), c.text) << c.out;
  }
  // An error mentioning quota is classed as RateLimited rather than Failed.
  auto quota = read_opencode_events({.stdout = R"({"type":"error","error":"quota exceeded"})"});
  ASSERT_FALSE(quota);
  EXPECT_EQ(quota.error().kind(), AiErrorKind::RateLimited);
}

// The fake run script exits with a distinct code unless autoupdate is off, the config begins by
// denying edits, exactly three arguments arrive, and stdin starts with instructions and ends with
// the question. It then prints a step event and the answer split over two text events.
constexpr std::string_view kOpenCodeAnswer = R"sh(
[ "$OPENCODE_DISABLE_AUTOUPDATE" = 1 ] || exit 3
case "$OPENCODE_CONFIG_CONTENT" in '{"permission":{"edit":"deny"'*) ;; *) exit 4 ;; esac
[ $# = 3 ] || exit 5
case "$(/bin/cat)" in "<instructions>"*"What is 2 + 3?") ;; *) exit 6 ;; esac
echo '{"type":"step_start"}'
echo '{"type":"text","part":{"type":"text","text":"{\"answer\":"}}'
echo '{"type":"text","part":{"type":"text","text":"\"5\"}"}}')sh";

class OpenCodeProviderTest : public ::testing::Test {
 protected:
  // The default status prints an oauth line, so the provider counts as signed in unless a test
  // passes another status script.
  std::filesystem::path install(std::string run, std::string status = "echo 'OpenAI oauth'") const {
    return fakes_.install(AiProviderId::OpenCode,
                          {.status = std::move(status), .help = "exit 0", .run = std::move(run)});
  }
  // Each call builds a new provider on the shared fake host.
  std::shared_ptr<const OpenCodeProvider> provider() const {
    return std::make_shared<const OpenCodeProvider>(cli::CliConfig{}, fakes_.host());
  }

  testing::FakeCliHost fakes_;
};

TEST_F(OpenCodeProviderTest, AnswersAStructuredRequestFromItsEvents) {
  install(std::string(kOpenCodeAnswer));
  auto answer = structured::complete_structured(*provider(), testing::answer_request(), {});
  ASSERT_TRUE(answer) << answer.error().detail();
  EXPECT_EQ(*answer, json::parse(R"({"answer":"5"})"));
}

// The 300,000-character prompt must travel through stdin. The script exits 5 unless it reads more
// than 300,000 bytes.
TEST_F(OpenCodeProviderTest, APromptPastWhatOneArgumentMayHoldStillReachesTheAgent) {
  install(R"sh(
[ "$(/bin/cat | /usr/bin/wc -c)" -gt 300000 ] || exit 5
echo '{"type":"text","part":{"type":"text","text":"{\"answer\":\"5\"}"}}')sh");
  CompletionRequest request = testing::answer_request();
  request.prompt = "Keywords:\n" + std::string(300'000, 'k') + "\nWhat is 2 + 3?";
  auto answer = structured::complete_structured(*provider(), request, {});
  ASSERT_TRUE(answer) << answer.error().detail();
  EXPECT_EQ(*answer, json::parse(R"({"answer":"5"})"));
}

// The ClaudeCodeProvider fake reports loggedIn false and would exit 9 if run. The chain moves on
// to OpenCode, and the recorded calls show only the status check ran.
TEST_F(OpenCodeProviderTest, TheChainFallsBackFromAnAgentThatIsNotSignedIn) {
  auto claude = fakes_.install(AiProviderId::ClaudeCode,
                               {.status = R"(echo '{"loggedIn":false}')", .run = "exit 9"});
  install(std::string(kOpenCodeAnswer));
  ProviderChain chain(
      {std::make_shared<const ClaudeCodeProvider>(cli::CliConfig{}, fakes_.host()), provider()});

  auto answer = structured::complete_structured(chain, testing::answer_request(), {});
  ASSERT_TRUE(answer) << answer.error().detail();
  EXPECT_EQ(*answer, json::parse(R"({"answer":"5"})"));
  EXPECT_EQ(testing::fake_cli_calls(claude), Args{"auth status --json"});
}

// Without credentials, complete refuses as NotSignedIn while models still lists both lines. A
// failing models command reports its exit code and stderr.
TEST_F(OpenCodeProviderTest, WithoutCredentialsItRefusesAndListsModelsOrTheirFailure) {
  install("echo 'a/b'; echo 'c/d'", "echo 'No credentials'");
  auto refused = provider()->complete(testing::answer_request(), {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), AiError("Run `opencode auth login` to connect a model provider.",
                                     AiProviderId::OpenCode, AiErrorKind::NotSignedIn));
  EXPECT_EQ(provider()->models({}).value().size(), 2u);

  install("echo 'command failed' >&2; exit 2");
  auto failed = provider()->models({});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().detail(), "exit code 2: command failed");
}

}  // namespace
}  // namespace ai::providers
