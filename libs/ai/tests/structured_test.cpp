/*
 * Tests the structured-answer path. find_answer_object pulls a JSON object out of free text,
 * parse_structured_answer checks it against the request's schema, and complete_structured asks a
 * provider, then asks once more with a repair prompt if the answer fails. FakeProvider replays
 * scripted completions in order and records each request, so tests can count calls and read the
 * repair prompt. A provider error ends the call at once, and a second bad answer ends it with the
 * repair's problems.
 */
#include "ai/structured/complete.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/schema/builders.h"
#include "ai/structured/answer_object.h"
#include "ai/structured/parse.h"
#include "libs/ai/tests/fake_provider.h"
#include "quor-core/log.h"
#include "tests/fakes/log_capture.h"

namespace ai::structured {
namespace {

using nlohmann::json;
using nlohmann::literals::operator""_json;
using testing::FakeProvider;
using testing::text_answer;
using Problems = std::vector<std::string>;

// Requires one string property, answer, and allows no other.
const json kAnswerSchema = schema::object_schema({{"answer", schema::string_schema()}});

struct ParseCase {
  std::string text;
  std::expected<json, Problems> result;
};

TEST(ParseStructuredAnswer, FindsTheObjectInFreeText) {
  const json five = {{"answer", "5"}};
  // A fenced block is preferred over surrounding prose. A fence whose content is not an object is
  // passed over for a later one, braces inside strings do not count, and an unmatched '{' is
  // skipped. The outermost object is used even when it fails the schema, as with the extra "note".
  // Root problems carry no pointer prefix; deeper ones start with "at /answer: ".
  const std::vector<ParseCase> cases = {
      {R"({"answer": "5"})", five},
      {"Here you go:\n```json\n{\"answer\": \"5\"}\n```\nEnjoy.", five},
      {"```{\"answer\":\n\"5\"}```", five},  // no tag: the first line starts the object
      {"```\n\n{\"answer\": \"5\"}```", five},
      {"```json\n[1, 2]\n```\nor\n```\n{\"answer\": \"5\"}\n```", five},
      {R"(Sure: {"answer": "a } b"} as asked)", json{{"answer", "a } b"}}},
      {R"(The { opens here; {"answer": "5"} is it)", five},
      {R"(Outer {"answer": "5", "note": {"x": 1}} done)",
       std::unexpected(Problems{"property \"note\" is not allowed"})},
      {" \n\t ", std::unexpected(Problems{"the reply was empty"})},
      {"five", std::unexpected(Problems{"the reply did not contain a JSON object"})},
      {"[\"answer\"]", std::unexpected(Problems{"the reply did not contain a JSON object"})},
      {"{}", std::unexpected(Problems{"missing required property \"answer\""})},
      {R"({"answer": 5})",
       std::unexpected(Problems{"at /answer: expected a string, found an integer"})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_structured_answer(text_answer(c.text), kAnswerSchema), c.result) << c.text;
  }
}

// `depth` objects, each the "a" of the one around it, the innermost {}.
std::string objects_nested(std::size_t depth) {
  std::string text;
  // For depth 3, the loop adds two {"a": openers, then {} and two closers: {"a":{"a":{}}}.
  for (std::size_t i = 1; i < depth; ++i) text += R"({"a":)";
  return text + "{}" + std::string(depth - 1, '}');
}

TEST(FindAnswerObject, BoundsTheNestingAndFindsTheObjectInHostileText) {
  const json five = {{"answer", "5"}};
  const std::string too_deep = "the reply nests deeper than 64 levels";
  struct Case {
    std::string text;
    std::expected<json, std::string> result;
  };
  // 64 levels pass and 65 fail, for objects and arrays alike. A span that is too deep, with no
  // other object, yields the depth error, while a fence that is too deep is skipped and the object
  // after it is found. 200000 unmatched '{' before the answer, or a stray quote in prose, do not
  // hide it.
  const std::vector<Case> cases = {
      {objects_nested(64), json::parse(objects_nested(64))},
      {objects_nested(65), std::unexpected(too_deep)},
      {objects_nested(50'000), std::unexpected(too_deep)},
      {std::string(50'000, '[') + std::string(50'000, ']'), std::unexpected(too_deep)},
      // A span or fence too deep is passed over: one beside it may answer.
      {"Here: {\"a\": " + std::string(100, '[') + std::string(100, ']') + "}",
       std::unexpected(too_deep)},
      {"```\n" + std::string(100, '[') + std::string(100, ']') + "\n```\n{\"answer\": \"5\"}",
       five},
      {std::string(200'000, '{') + R"({"answer": "5"})", five},
      {R"(A 6" screen, so: {"answer": "5"})", five},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_answer_object(c.text), c.result) << c.text.substr(0, 80);
  }
}

TEST(ParseStructuredAnswer, PrefersTheBackEndsObjectAndReportsSchemaErrors) {
  // The back end's own structured object is taken over the text, which here is not JSON.
  const Completion shaped{.text = "not json",
                          .structured = std::make_shared<const json>(json{{"answer", "5"}})};
  EXPECT_EQ(parse_structured_answer(shaped, kAnswerSchema), (json{{"answer", "5"}}));
  // A schema with a keyword the validator refuses produces a single problem that carries the
  // compile error.
  EXPECT_EQ(parse_structured_answer(shaped, R"({"type": "object", "pattern": "x"})"_json),
            std::unexpected(
                Problems{"internal schema error: unsupported keyword \"pattern\" at the root"}));
}

// Lets the structured-output debug lines through the log filter.
class DebugLogFilter {
 public:
  // Sets the filter on construction and restores "info" on destruction, so debug output from one
  // test does not reach the next.
  DebugLogFilter() { quor_core::log::set_filter("ai::structured=debug"); }
  ~DebugLogFilter() { quor_core::log::set_filter("info"); }
};

class CompleteStructuredTest : public ::testing::Test {
 protected:
  // Every field is set so the repair test can check that each one is copied into the second
  // request.
  CompleteStructuredTest() {
    request_.system = "You check.";
    request_.prompt = "What is 2 + 3?";
    request_.schema = std::make_shared<const json>(kAnswerSchema);
    request_.model = "m1";
    request_.effort = "high";
    request_.timeout = std::chrono::seconds(90);
  }

  // Runs against the fixture's Ollama provider, which the errors and log fields then name.
  std::expected<json, AiError> run() { return complete_structured(provider_, request_, {}); }

  FakeProvider provider_{AiProviderId::Ollama};
  CompletionRequest request_;
};

TEST_F(CompleteStructuredTest, AcceptsAGoodOrFencedAnswerWithoutRepair) {
  for (const char* text : {R"({"answer": "5"})", "Sure!\n```json\n{\"answer\": \"5\"}\n```"}) {
    FakeProvider provider;
    provider.script({text_answer(text)});
    // A valid answer, bare or fenced, needs only one request.
    EXPECT_EQ(complete_structured(provider, request_, {}), (json{{"answer", "5"}}));
    EXPECT_EQ(provider.requests().size(), 1u);
  }
}

TEST_F(CompleteStructuredTest, RepairsAnInvalidAnswerOnce) {
  DebugLogFilter filter;
  fakes::LogCapture log;
  provider_.script(
      {text_answer(R"({"answer": 5, "extra": true})"), text_answer(R"({"answer": "5"})")});
  EXPECT_EQ(run(), (json{{"answer", "5"}}));

  ASSERT_EQ(provider_.requests().size(), 2u);
  const CompletionRequest& repair = provider_.requests()[1];
  // The repair prompt is the original prompt, a separator, the problems as a list, the previous
  // answer inside tags, and a fixed instruction.
  EXPECT_EQ(repair.prompt,
            "What is 2 + 3?\n\n---\nYour previous answer can't be used yet. Problems found:\n"
            "- property \"extra\" is not allowed\n- at /answer: expected a string, found an integer"
            "\n\nPrevious answer:\n<previous_answer>\n{\"answer\": 5, \"extra\": true}\n"
            "</previous_answer>\n\nProduce a corrected answer to the original task. Fix every "
            "problem listed, keep everything that was already fine, and reply with only the JSON "
            "object.");
  // Everything except the prompt is copied from the original request.
  EXPECT_EQ(repair.system, request_.system);
  EXPECT_EQ(repair.schema, request_.schema);
  EXPECT_EQ(repair.model, request_.model);
  EXPECT_EQ(repair.effort, request_.effort);
  EXPECT_EQ(repair.timeout, request_.timeout);

  const auto records = log.with_message("structured output invalid, asking for repair");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].target, "ai::structured");
  // One log record names the provider and joins the problems with "; ".
  EXPECT_EQ(records[0].fields,
            (std::vector<std::pair<std::string, std::string>>{
                {"provider", "ollama"},
                {"problems",
                 "property \"extra\" is not allowed; at /answer: expected a string, found an "
                 "integer"}}));
}

struct TwiceCase {
  std::string first;
  std::string second;
  AiErrorKind kind;
  std::string detail;
};

TEST_F(CompleteStructuredTest, FailsWithTheRepairsProblemsWhenItFailsTwice) {
  // The error carries only the second reply's problems. An empty reply gives EmptyAnswer and
  // anything else gives InvalidOutput.
  const std::vector<TwiceCase> cases = {
      {"{}", R"({"answer": 1})", AiErrorKind::InvalidOutput,
       "at /answer: expected a string, found an integer"},
      {"  ", "\n", AiErrorKind::EmptyAnswer, "the reply was empty"},
      {"", "no idea", AiErrorKind::InvalidOutput, "the reply did not contain a JSON object"},
  };
  for (const auto& c : cases) {
    FakeProvider provider(AiProviderId::ClaudeCode);
    provider.script({text_answer(c.first), text_answer(c.second)});
    EXPECT_EQ(complete_structured(provider, request_, {}),
              std::unexpected(AiError(c.detail, AiProviderId::ClaudeCode, c.kind)));
    EXPECT_EQ(provider.requests().size(), 2u);
  }
}

TEST_F(CompleteStructuredTest, ProviderErrorsEndTheCallNamingTheProvider) {
  const AiError cancelled("cancelled", std::nullopt, AiErrorKind::Cancelled);
  // A cancelled call makes no repair request, and the error comes back with the provider attached.
  provider_.script({std::unexpected(cancelled)});
  EXPECT_EQ(run(), std::unexpected(cancelled.with_provider(AiProviderId::Ollama)));
  EXPECT_EQ(provider_.requests().size(), 1u);

  const AiError timed_out("no answer within 90s", std::nullopt, AiErrorKind::TimedOut);
  // A provider error during the repair ends the call the same way.
  provider_.script({text_answer("nothing"), std::unexpected(timed_out)});
  EXPECT_EQ(run(), std::unexpected(timed_out.with_provider(AiProviderId::Ollama)));
}

TEST_F(CompleteStructuredTest, BoundsTheRepairPrompt) {
  request_.schema = std::make_shared<const json>(
      schema::object_schema({{"list", schema::array_schema(schema::string_schema())},
                             {"note", schema::string_schema()}}));
  // The 25 non-string items give 25 problems, and the 7000-character note makes the quoted answer
  // long.
  json bad = {{"list", json::array()}, {"note", std::string(7000, 'n')}};
  for (int i = 0; i < 25; ++i) bad["list"].push_back(i);
  provider_.script(
      {Completion{.text = "", .structured = std::make_shared<const json>(bad)}, text_answer("{}")});
  EXPECT_FALSE(run());

  const std::string& prompt = provider_.requests()[1].prompt;
  // The problems run from the first "- " to the blank line before the quote; 19 newlines means 20
  // problems are listed.
  const std::string problems =
      prompt.substr(prompt.find("- "), prompt.find("\n\nPrevious") - prompt.find("- "));
  EXPECT_EQ(std::count(problems.begin(), problems.end(), '\n'), 19);
  const std::size_t quote = prompt.find("<previous_answer>\n") + 18;
  // The quoted answer is cut to 6000 bytes and begins with the back end's object as compact JSON.
  EXPECT_EQ(prompt.find("\n</previous_answer>") - quote, 6000u);
  EXPECT_EQ(prompt.substr(quote, 10), R"({"list":[0)");
}

}  // namespace
}  // namespace ai::structured
