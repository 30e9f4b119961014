/*
 * Tests the Codex provider at two levels: the pure helpers that build the command line, read the
 * sign-in status text and read the model catalogue, and whole runs of `CodexProvider` against fake
 * `codex` shell scripts. Each provider test installs a fake through `FakeCliHost`, whose status,
 * help and run snippets decide what the provider sees. It then calls `complete`,
 * `complete_structured` or `models` and checks the answer, the error, or the calls the fake
 * logged.
 */
#include "ai/providers/codex.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "ai/providers/codex_reading.h"
#include "ai/structured/complete.h"
#include "libs/ai/tests/fake_cli_host.h"

namespace ai::providers {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Args = std::vector<std::string>;

// What every run begins with: the read-only sandbox, and no tool nor MCP
// server, whatever the user's Codex settings hold.
Args codex_run(const Args& rest) {
  // Fixed prefix of every expected command line; only the caller's switches vary, and they always
  // follow it.
  Args args = {"exec",
               "--sandbox",
               "read-only",
               "-c",
               "mcp_servers={}",
               "-c",
               "features.shell_tool=false",
               "-c",
               "features.unified_exec=false",
               "-c",
               "features.apply_patch_freeform=false",
               "-c",
               "include_apply_patch_tool=false",
               "-c",
               "tools.web_search=false",
               "-c",
               "tools.view_image=false"};
  // The case-specific switches go after the fixed ones, so each expected list ends with the
  // caller's tail, whose last item is "-".
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

// Optional switches appear only when the help text names them. With empty help only "-C dir" and
// "-" remain, and the last-message and schema files sit in the run folder as
// "/tmp/run/last-message.txt" and "/tmp/run/output-schema.json".
TEST(CodexArguments, FollowTheHelpTextsSwitches) {
  const std::filesystem::path dir = "/tmp/run";
  struct Case {
    std::string help;
    bool schema;
    std::optional<std::string> model, effort;
    Args expected;
  };
  // The expected order is: skip-git, ephemeral, "--color never", "-C dir", "-m model", the quoted
  // effort setting, "-o file", the schema file, then "-". The effort appears even without a model,
  // as in the third case.
  const Case cases[] = {
      {"", false, std::nullopt, std::nullopt, codex_run({"-C", "/tmp/run", "-"})},
      {"--skip-git-repo-check --ephemeral --color --output-last-message", false, "gpt-5", "high",
       codex_run({"--skip-git-repo-check", "--ephemeral", "--color", "never", "-C", "/tmp/run",
                  "-m", "gpt-5", "-c", "model_reasoning_effort=\"high\"", "-o",
                  "/tmp/run/last-message.txt", "-"})},
      {"--output-schema", true, std::nullopt, "low",
       codex_run({"-C", "/tmp/run", "-c", "model_reasoning_effort=\"low\"", "--output-schema",
                  "/tmp/run/output-schema.json", "-"})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        codex_arguments(CodexCapabilities::from_help(c.help), dir, c.schema, c.model, c.effort),
        c.expected)
        << c.help;
  }
}

// "Not Logged In" counts as not signed in although it contains "Logged In", so the negative text
// must be checked first. An API-key line wins over its "ChatGPT fallback" note. "LOGGED IN" on
// standard error with no exit code signs in with no method. Unrelated text gives the default
// status.
TEST(CodexStatus, ReadsTheStatusTextInAnyLetterCase) {
  const SignInStatus not_signed_in{.detail = "Run `codex login` to sign in."};
  struct Case {
    std::string out, err;
    std::optional<std::int32_t> code;
    SignInStatus expected;
  };
  const Case cases[] = {
      {"Not Logged In", "", 0, not_signed_in},
      {"", "error", 1, not_signed_in},
      {"Logged in using ChatGPT", "", 0, {.signed_in = true, .method = SignInMethod::Subscription}},
      {"Logged in using an API key (ChatGPT fallback)",
       "",
       1,
       {.signed_in = true, .method = SignInMethod::ApiKey}},
      {"", "LOGGED IN", std::nullopt, {.signed_in = true}},
      {"all good", "", 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_codex_status({.stdout = c.out, .stderr = c.err, .code = c.code}), c.expected)
        << c.out << c.err;
  }
}

// Only objects with a string "slug" are kept. "hide" visibility drops a model, while a non-string
// visibility or display name is ignored and the label falls back to the slug. Effort entries
// without "effort", and non-object items such as 5, are skipped.
TEST(CodexCatalogue, KeepsListedModelsWithTheirEffortNames) {
  const std::string document = R"({"models":[
    {"slug":"a","display_name":"Model A","supported_reasoning_levels":[{"effort":"low"},{"x":1},{"effort":"high"}]},
    {"slug":"hidden","visibility":"hide"},
    {"slug":"b","visibility":7,"display_name":3},
    {"display_name":"no slug"}, 5
  ]})";
  const std::vector<ModelInfo> expected = {
      {.id = "a", .label = "Model A", .efforts = {"low", "high"}}, {.id = "b", .label = "b"}};
  EXPECT_EQ(read_codex_catalogue({.stdout = document, .code = 0}), expected);
  // A non-zero exit, text that isn't JSON, or "models" that isn't an array all give an empty
  // catalogue.
  for (auto [out, code] : {std::pair{document, 1}, {"not json", 0}, {R"({"models":{}})", 0}}) {
    EXPECT_TRUE(read_codex_catalogue({.stdout = out, .code = code}).empty()) << out;
  }

  // These four are the fallback when the catalogue is empty or the chosen model lists no levels.
  const Args defaults = {"minimal", "low", "medium", "high"};
  EXPECT_EQ(codex_effort_levels({}, "a"), defaults);
  // An unknown or absent model gets the levels of "a", the first entry. A known model with none,
  // such as "b", gets the defaults instead.
  EXPECT_EQ(codex_effort_levels(expected, "unknown"), (Args{"low", "high"}));
  EXPECT_EQ(codex_effort_levels(expected, std::nullopt), (Args{"low", "high"}));
  EXPECT_EQ(codex_effort_levels(expected, "b"), defaults);
}

// Every fake advertises the output-schema, last-message and skip-git switches and, unless told
// otherwise, reports a ChatGPT sign-in.
class CodexProviderTest : public ::testing::Test {
 protected:
  std::filesystem::path install(std::string run,
                                std::string status = "echo 'Logged in using ChatGPT'") const {
    return fakes_.install(
        AiProviderId::Codex,
        {.status = std::move(status),
         .help = "echo '--output-schema --output-last-message --skip-git-repo-check'",
         .run = std::move(run)});
  }
  // Built on the fakes' host, so only the installed fake can be found and run.
  CodexProvider provider() const { return CodexProvider({}, fakes_.host()); }

  testing::FakeCliHost fakes_;
};

// Finds the files the arguments name, checks the input and answers with
// `answer` in the last-message file.
std::string codex_run_writing(std::string_view answer) {
  // The fake reads the prompt before looking at arguments. It exits 3 without the schema file and
  // exits 4 unless the prompt is exactly the system text inside instruction tags, a blank line,
  // then the question. The answer is spliced between single quotes, so it must hold none, and
  // printf writes it without a trailing newline.
  return R"sh(prompt=$(/bin/cat)
while [ $# -gt 0 ]; do
  case "$1" in -o) out="$2" ;; --output-schema) schema="$2" ;; esac
  shift
done
[ -f "$schema" ] || exit 3
case "$prompt" in "<instructions>
Reply with JSON.
</instructions>

What is 2 + 3?") ;; *) exit 4 ;; esac
echo 'progress on standard output'
printf '%s' ')sh" +
         std::string(answer) + "' > \"$out\"";
}

// Standard output holds only progress, so a JSON result proves the answer came from the
// last-message file.
TEST_F(CodexProviderTest, AnswersAStructuredRequestFromTheLastMessageFile) {
  install(codex_run_writing(R"({"answer":"5"})"));
  auto answer = structured::complete_structured(provider(), testing::answer_request(), {});
  ASSERT_TRUE(answer) << answer.error().detail();
  EXPECT_EQ(*answer, json::parse(R"({"answer":"5"})"));
}

// A last-message file holding only blanks counts as empty, and the standard output, with its
// newline, becomes the answer text.
TEST_F(CodexProviderTest, ABlankLastMessageGivesTheStandardOutput) {
  install(codex_run_writing(" \n "));
  auto answer = provider().complete(testing::answer_request(), {});
  ASSERT_TRUE(answer) << answer.error().detail();
  EXPECT_EQ(answer->text, "progress on standard output\n");
}

// The file holds 200000 opening braces on one line before the object, and the structured answer
// must still be that final object.
TEST_F(CodexProviderTest, TheObjectAfterAFloodOfBracesIsTheAnswer) {
  install(R"sh(while [ $# -gt 0 ]; do
  case "$1" in -o) out="$2" ;; esac
  shift
done
{ /usr/bin/yes '{' | /usr/bin/head -n 200000 | /usr/bin/tr -d '\n'; printf '{"answer":"5"}'; } > "$out")sh");
  auto answer = structured::complete_structured(provider(), testing::answer_request(), {});
  ASSERT_TRUE(answer) << answer.error().detail();
  EXPECT_EQ(*answer, json::parse(R"({"answer":"5"})"));
}

// The cap is inclusive: exactly 1000 bytes are returned whole, and 1001 fail with a Failed error
// naming the cap.
TEST_F(CodexProviderTest, ALastMessageFilePastTheCapIsRefusedUnread) {
  auto host = fakes_.host();
  host.max_output_bytes = 1000;
  const CodexProvider codex({}, host);
  // Each round reinstalls the fake, overwriting the previous script.
  for (std::size_t size : {1000u, 1001u}) {
    install(codex_run_writing(std::string(size, 'x')));
    auto answer = codex.complete(testing::answer_request(), {});
    if (size <= host.max_output_bytes) {
      ASSERT_TRUE(answer) << answer.error().detail();
      EXPECT_EQ(answer->text.size(), size);
      continue;
    }
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), AiError("answer file larger than 1000 bytes", AiProviderId::Codex,
                                      AiErrorKind::Failed));
  }
}

// When the answer path is a folder, the standard output is used as for a blank file.
TEST_F(CodexProviderTest, AFolderInPlaceOfTheLastMessageGivesTheStandardOutput) {
  install(R"sh(while [ $# -gt 0 ]; do
  case "$1" in -o) out="$2" ;; esac
  shift
done
/bin/mkdir "$out"
echo 'progress on standard output')sh");
  auto answer = provider().complete(testing::answer_request(), {});
  ASSERT_TRUE(answer) << answer.error().detail();
  EXPECT_EQ(answer->text, "progress on standard output\n");
}

// Usage-limit text on standard error with exit 1 is sorted as RateLimited. Two failed calls on one
// provider log two status checks, so a failed run does not leave the sign-in taken as known.
TEST_F(CodexProviderTest, AFailedRunIsSortedAndTheSignInIsCheckedAgain) {
  auto fake = install("echo 'You have hit your usage limit' >&2; exit 1");
  auto frame = provider();
  for (int i = 0; i < 2; ++i) {
    auto answer = frame.complete({.prompt = "q", .timeout = 10s}, {});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind(), AiErrorKind::RateLimited);
    EXPECT_EQ(answer.error().provider(), AiProviderId::Codex);
  }
  EXPECT_EQ(std::ranges::count(testing::fake_cli_calls(fake), "login status"), 2);
}

// The only logged call is the status check, so the run snippet never executed.
TEST_F(CodexProviderTest, NotSignedInIsRefusedBeforeAnyRun) {
  auto fake = install("exit 0", "echo 'Not logged in' >&2; exit 1");
  auto answer = provider().complete({.prompt = "q", .timeout = 10s}, {});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), AiError("Run `codex login` to sign in.", AiProviderId::Codex,
                                    AiErrorKind::NotSignedIn));
  EXPECT_EQ(testing::fake_cli_calls(fake), std::vector<std::string>{"login status"});
}

// Before `models` the catalogue is unknown and the four defaults come back. After it, the kept
// catalogue gives "m" its own single level. The catalogue echo comes from the run snippet, which
// answers every call other than status and help.
TEST_F(CodexProviderTest, ModelsKeepTheCatalogueForEffortLevels) {
  install(R"(echo '{"models":[{"slug":"m","supported_reasoning_levels":[{"effort":"low"}]}]}')");
  auto codex = provider();
  EXPECT_EQ(codex.effort_levels("m").size(), 4u);
  auto models = codex.models({});
  ASSERT_TRUE(models) << models.error().detail();
  ASSERT_EQ(models->size(), 1u);
  EXPECT_EQ(codex.effort_levels("m"), std::vector<std::string>{"low"});
}

}  // namespace
}  // namespace ai::providers
