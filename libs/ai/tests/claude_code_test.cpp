/*
 * Tests the Claude Code provider in two layers. Pure functions come first:
 * ClaudeCapabilities::from_help reads switches from the help text, claude_arguments and
 * claude_input build the command line and standard input from those capabilities and the request,
 * read_claude_status parses `auth status` output, and read_claude_envelope turns a run's output
 * into an answer or a classified error. ClaudeCodeProvider is then driven end to end against
 * shell-script fakes from FakeCliHost, which answer status, help and run calls and record them so
 * tests can count what was started.
 */
#include "ai/providers/claude_code.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ai/providers/claude_arguments.h"
#include "ai/providers/claude_reading.h"
#include "ai/structured/complete.h"
#include "libs/ai/tests/fake_cli_host.h"

namespace ai::providers {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Args = std::vector<std::string>;

// The tool list passed to --disallowedTools whenever the help text offers that switch.
constexpr std::string_view kDenied =
    "Bash,Edit,Write,MultiEdit,NotebookEdit,WebFetch,WebSearch,Task,Read,Glob,Grep";

// A switch counts only as a whole word: "--tools-extra" does not enable --tools, and
// "--disallowed-tools" in the help still yields "--disallowedTools". "dontAsk" in the help adds
// --permission-mode dontAsk, --strict-mcp-config brings an empty MCP server list with it, and the
// schema goes out compact with sorted keys and without maxLength.
TEST(ClaudeArguments, FollowTheHelpTextsSwitches) {
  const CompletionRequest request{
      .system = "sys",
      .schema = std::make_shared<const json>(
          json::parse(R"({"type":"object","properties":{"a":{"type":"string","maxLength":3}}})"))};
  // With only --system-prompt available, the argument is a fixed pointer to the input, never the
  // request's own system text.
  const Args start = {"-p", "--output-format", "json", "--system-prompt",
                      "Follow the instructions at the start of the input and answer as they ask."};
  // Builds the expected argument list as the fixed start plus the case's switches.
  auto with = [&](Args tail) {
    Args args = start;
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
  };
  struct Case {
    std::string help;
    std::optional<std::string> model, effort;
    Args expected;
  };
  const Case cases[] = {
      {"--print --disallowed-tools", std::nullopt, std::nullopt,
       with({"--disallowedTools", std::string(kDenied)})},
      {"--print --tools-extra --disallowedTools", std::nullopt, std::nullopt,
       with({"--disallowedTools", std::string(kDenied)})},
      {"--print --tools x --disallowedTools", std::nullopt, std::nullopt,
       with({"--tools", "", "--disallowedTools", std::string(kDenied)})},
      // A model needs no switch in the help text; an effort does.
      {"--print --tools x", "opus", "high", with({"--tools", "", "--model", "opus"})},
      {"--print --tools x --effort", std::nullopt, "high",
       with({"--tools", "", "--effort", "high"})},
      {"--print --tools x --no-session-persistence --safe-mode --disable-slash-commands "
       "--strict-mcp-config dontAsk --json-schema",
       std::nullopt, std::nullopt,
       with({"--tools", "", "--no-session-persistence", "--safe-mode", "--disable-slash-commands",
             "--strict-mcp-config", "--mcp-config", R"({"mcpServers":{}})", "--permission-mode",
             "dontAsk", "--json-schema",
             R"({"properties":{"a":{"type":"string"}},"type":"object"})"})},
  };
  for (const auto& c : cases) {
    const auto caps = ClaudeCapabilities::from_help(c.help);
    // Every case here has print mode and a way to turn tools off, so the guard passes before the
    // arguments are compared.
    EXPECT_TRUE(ensure_claude_can_run_without_tools(caps)) << c.help;
    EXPECT_EQ(claude_arguments(caps, request, "/tmp/run", c.model, c.effort), c.expected) << c.help;
  }
}

// With --system-prompt-file, the system text goes to system-prompt.txt in the run directory and
// the input is the prompt alone. Without it, the system text is wrapped in <instructions> ahead of
// the prompt, and no argument contains it.
TEST(ClaudeArguments, TheSystemTextTravelsInAFileOrTheInputNeverAsAnArgument) {
  const CompletionRequest request{.system = "Brief: my secret app", .prompt = "Listing: ..."};
  const auto with_file = ClaudeCapabilities::from_help("--print --tools x --system-prompt-file");
  EXPECT_EQ(claude_arguments(with_file, request, "/tmp/run", std::nullopt, std::nullopt),
            (Args{"-p", "--output-format", "json", "--system-prompt-file",
                  "/tmp/run/system-prompt.txt", "--tools", ""}));
  EXPECT_EQ(claude_input(with_file, request), "Listing: ...");

  const auto without = ClaudeCapabilities::from_help("--print --tools x --system-prompt");
  for (const auto& arg :
       claude_arguments(without, request, "/tmp/run", std::nullopt, std::nullopt)) {
    EXPECT_FALSE(arg.contains("my secret app")) << arg;
  }
  EXPECT_EQ(claude_input(without, request),
            "<instructions>\nBrief: my secret app\n</instructions>\n\nListing: ...");
}

// An empty help text or one without --print gives "could not verify". "--tools-list" does not
// count as --tools, so the version is refused as unable to run without tools. Every refusal is
// Failed.
TEST(ClaudeArguments, AreRefusedWithoutPrintModeOrAWayToSwitchToolsOff) {
  for (auto [help, start] :
       {std::pair{"", "could not verify the Claude Code CLI's capabilities"},
        {"--tools x --disallowedTools", "could not verify"},
        {"--print --tools-list", "this Claude Code version cannot be run without tools"}}) {
    auto refused = ensure_claude_can_run_without_tools(ClaudeCapabilities::from_help(help));
    ASSERT_FALSE(refused) << help;
    EXPECT_TRUE(refused.error().detail().starts_with(start)) << refused.error().detail();
    EXPECT_EQ(refused.error().kind(), AiErrorKind::Failed);
  }
}

// Plain text that is not JSON counts as signed in, with a note. Broken JSON or loggedIn false
// counts as not signed in. "Claude.ai" in any case means a subscription, shown as "email (plan)".
// A bedrock apiProvider or an api_key method means ApiKey, even alongside oauth. A non-string
// apiProvider leaves the method Unknown.
TEST(ClaudeStatus, ReadsSignInMethodAndAccount) {
  struct Case {
    std::string_view output;
    SignInStatus expected;
  };
  const Case cases[] = {
      {"Logged in as someone",
       {.detail = "this Claude Code version cannot report sign-in status", .signed_in = true}},
      {"{not json", {.detail = "could not read `claude auth status` output"}},
      {R"({"loggedIn":false,"email":"a@b.c"})", {.detail = "Run `claude auth login` to sign in."}},
      {R"( {"loggedIn":true,"authMethod":"Claude.ai","email":"a@b.c","subscriptionType":"max"} )",
       {.account = "a@b.c (max)", .signed_in = true, .method = SignInMethod::Subscription}},
      {R"({"loggedIn":true,"authMethod":"oauth","apiProvider":"bedrock","email":"a@b.c"})",
       {.account = "a@b.c", .signed_in = true, .method = SignInMethod::ApiKey}},
      {R"({"loggedIn":true,"authMethod":"api_key oauth","apiProvider":"firstParty"})",
       {.signed_in = true, .method = SignInMethod::ApiKey}},
      {R"({"loggedIn":true,"authMethod":"none","apiProvider":7})",
       {.signed_in = true, .method = SignInMethod::Unknown}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_claude_status(c.output), c.expected) << c.output;
}

// Every run gets stderr "err". Output that is not a JSON object passes through verbatim on exit 0
// ("[1,2]" gives empty text). A non-zero exit or an error subtype fails with "exit code N: err"
// followed by the result. structured_output is kept only when it is an object.
TEST(ClaudeEnvelope, GivesTheResultAndTheStructuredObjectOrTheSortedFailure) {
  struct Case {
    std::string out;
    std::optional<std::int32_t> code;
    std::string text;  // the answer text, or the error's detail
    bool ok;
    bool structured = false;
  };
  const Case cases[] = {
      {" plain text \n", 0, " plain text \n", true},
      {"plain text", 1, "exit code 1: err\nplain text", false},
      {R"({"subtype":"success","is_error":false,"result":"hi"})", 0, "hi", true},
      {R"({"subtype":"success","is_error":false,"result":"hi"})", 1, "exit code 1: err\nhi", false},
      {R"({"result":"x","structured_output":{}})", 0, "x", true, true},
      {R"({"result":"x","structured_output":[1]})", 0, "x", true},
      {R"({"subtype":"error_max_turns","result":"x"})", 0, "exit code 0: err\nx", false},
      // An empty result is classified on the whole output when it alone says nothing.
      {R"({"is_error":true,"result":""})", 0,
       "exit code 0: err\n{\"is_error\":true,\"result\":\"\"}", false},
      {"[1,2]", 0, "", true},
  };
  for (const auto& c : cases) {
    auto answer = read_claude_envelope({.stdout = c.out, .stderr = "err", .code = c.code});
    ASSERT_EQ(answer.has_value(), c.ok) << c.out;
    if (!c.ok) {
      EXPECT_EQ(answer.error().detail(), c.text) << c.out;
      continue;
    }
    EXPECT_EQ(answer->text, c.text) << c.out;
    EXPECT_EQ(answer->structured != nullptr, c.structured) << c.out;
  }
}

// The kind comes from the result text, since standard error is empty here.
TEST(ClaudeEnvelope, ARateLimitInTheResultIsRateLimited) {
  auto answer = read_claude_envelope(
      {.stdout = R"({"is_error":true,"result":"Claude AI usage limit reached"})", .code = 1});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().kind(), AiErrorKind::RateLimited);
}

// The fake's help text offers print mode, tools, a JSON schema, disallowed tools and effort, and
// the provider is configured with model sonnet and effort high.
class ClaudeCodeProviderTest : public ::testing::Test {
 protected:
  std::filesystem::path install(std::string status, std::string run) const {
    return fakes_.install(
        AiProviderId::ClaudeCode,
        {.status = std::move(status),
         .help = "echo '--print --tools <t> --json-schema <s> --disallowedTools --effort'",
         .run = std::move(run)});
  }
  // allow_api_billing decides whether a pay-per-use sign-in may run.
  ClaudeCodeProvider provider(bool allow_api_billing = false) const {
    return ClaudeCodeProvider(
        {.model = "sonnet", .effort = "high", .allow_api_billing = allow_api_billing},
        fakes_.host());
  }

  testing::FakeCliHost fakes_;
};

TEST_F(ClaudeCodeProviderTest, AnswersAStructuredRequestWithTheEnvelopesObject) {
  // The fake checks its switches, its variables and its input.
  auto fake = install(R"(echo '{"loggedIn":true,"authMethod":"claude.ai"}')",
                      R"sh(prompt=$(/bin/cat)
case "$*" in *"--model sonnet --effort high --json-schema"*) ;; *) exit 3 ;; esac
[ "$DISABLE_AUTOUPDATER$CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC" = 11 ] || exit 4
[ "$prompt" = "$(/usr/bin/printf '<instructions>\nReply with JSON.\n</instructions>\n\nWhat is 2 + 3?')" ] || exit 5
echo '{"type":"result","subtype":"success","is_error":false,"result":"five","structured_output":{"answer":"5"}}')sh");
  // The answer is the envelope's structured_output object, not its "five" result text. Any
  // mismatch in switches, variables or input makes the fake exit 3, 4 or 5, and this assertion
  // then fails.
  auto answer = structured::complete_structured(provider(), testing::answer_request(), {});
  ASSERT_TRUE(answer) << answer.error().detail();
  EXPECT_EQ(*answer, json::parse(R"({"answer":"5"})"));
}

// The fake exits 3 if the system text shows up in its arguments, and checks that the file holds
// exactly that text with mode 600 and that standard input is the prompt alone. The answer is then
// parsed out of the result text.
TEST_F(ClaudeCodeProviderTest, TheSystemTextIsReadFromAPrivateFileNotTheArguments) {
  fakes_.install(AiProviderId::ClaudeCode,
                 {.status = R"(echo '{"loggedIn":true,"authMethod":"claude.ai"}')",
                  .help = "echo '--print --tools <t> --system-prompt-file <f>'",
                  .run = R"sh(prompt=$(/bin/cat)
case "$*" in *"Reply with JSON."*) exit 3 ;; esac
while [ "$1" != --system-prompt-file ]; do shift; done
[ "$(/bin/cat "$2")" = "Reply with JSON." ] || exit 4
[ "$(/usr/bin/stat -c %a "$2")" = 600 ] || exit 5
[ "$prompt" = "What is 2 + 3?" ] || exit 6
echo '{"type":"result","subtype":"success","is_error":false,"result":"{\"answer\":\"5\"}"}')sh"});
  auto answer = structured::complete_structured(provider(), testing::answer_request(), {});
  ASSERT_TRUE(answer) << answer.error().detail();
  EXPECT_EQ(*answer, json::parse(R"({"answer":"5"})"));
}

// The fake writes 1,000,000 zero bytes against a cap of 64 × 1024 = 65536, so the run fails with
// the cap named in the detail.
TEST_F(ClaudeCodeProviderTest, AnAnswerPastTheOutputCapEndsTheRunWithAClearError) {
  install(R"(echo '{"loggedIn":true,"authMethod":"claude.ai"}')",
          "/usr/bin/head -c 1000000 /dev/zero");
  auto host = fakes_.host();
  host.max_output_bytes = 64 * 1024;
  auto answer = ClaudeCodeProvider({}, host).complete(testing::answer_request(), {});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), AiError("output larger than 65536 bytes", AiProviderId::ClaudeCode,
                                    AiErrorKind::Failed));
}

TEST_F(ClaudeCodeProviderTest, AnAnswerNestedThousandsDeepIsRefusedAfterTheRepair) {
  // {"result":"x","structured_output":{"a":{"a":…{}…}}} with 50,000 "a"s.
  install(R"(echo '{"loggedIn":true,"authMethod":"claude.ai"}')",
          R"(printf '{"result":"x","structured_output":'
/usr/bin/yes '{"a":' | /usr/bin/head -n 50000 | /usr/bin/tr -d '\n'
printf '{}'
/usr/bin/yes '}' | /usr/bin/head -n 50001 | /usr/bin/tr -d '\n')");
  // The reply is 50,000 levels deep, and the provider refuses it as InvalidOutput once it passes
  // 64 levels.
  auto answer = structured::complete_structured(provider(), testing::answer_request(), {});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), AiError("the reply nests deeper than 64 levels",
                                    AiProviderId::ClaudeCode, AiErrorKind::InvalidOutput));
}

// An api_key sign-in is refused as NotSignedIn. The fake records a single call, the status check,
// so the agent never runs. Allowing API billing lets the same fake answer.
TEST_F(ClaudeCodeProviderTest, APayPerUseSignInIsRefusedUnlessAllowed) {
  auto fake =
      install(R"(echo '{"loggedIn":true,"authMethod":"api_key"}')", R"(echo '{"result":"fine"}')");
  auto refused = provider().complete({.prompt = "q", .timeout = 10s}, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), AiErrorKind::NotSignedIn);
  EXPECT_EQ(testing::fake_cli_calls(fake).size(), 1u);

  auto allowed = provider(true).complete({.prompt = "q", .timeout = 10s}, {});
  ASSERT_TRUE(allowed) << allowed.error().detail();
  EXPECT_EQ(allowed->text, "fine");
}

// The help offers "--tools-list" but not --tools, so only the status and help calls are made and
// the run script never starts.
TEST_F(ClaudeCodeProviderTest, AVersionThatCannotSwitchItsToolsOffIsNeverStarted) {
  auto fake = fakes_.install(AiProviderId::ClaudeCode, {.status = R"(echo '{"loggedIn":true}')",
                                                        .help = "echo '--print --tools-list'",
                                                        .run = R"(echo '{"result":"ran"}')"});
  auto refused = provider().complete({.prompt = "q", .timeout = 10s}, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), AiErrorKind::Failed);
  EXPECT_EQ(testing::fake_cli_calls(fake),
            (std::vector<std::string>{"auth status --json", "--help"}));
}

// Leaving the script readable but not executable makes the status command fail to start, and the
// error still names Claude Code.
TEST_F(ClaudeCodeProviderTest, AStatusCommandThatCannotRunFailsTheCallAndTheStatus) {
  install("exit 0", "exit 0");
  std::filesystem::permissions(fakes_.dir() / "bin/claude", std::filesystem::perms::owner_read);
  auto status = provider().sign_in_status({});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().provider(), AiProviderId::ClaudeCode);
}

}  // namespace
}  // namespace ai::providers
