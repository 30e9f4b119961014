#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "ai/tasks/assistant_answer.h"

namespace ai::tasks {
namespace {

using quor_core::ListingField;
using quor_core::Store;

WireAction action(std::string type) {
  WireAction a;
  a.type = std::move(type);
  return a;
}

WireAction with_keywords(std::string type, std::vector<std::string> keywords) {
  WireAction a = action(std::move(type));
  a.keywords = std::move(keywords);
  return a;
}

WireAction rename(std::string from, std::string to) {
  WireAction a = action("rename_keyword");
  a.from = std::move(from);
  a.to = std::move(to);
  return a;
}

WireAction phrases(std::vector<std::string> countries) {
  WireAction a = action("set_phrases");
  for (std::string& country : countries) a.phrases.push_back({"kw", std::move(country), "p"});
  return a;
}

WireAction markets(std::string type, std::vector<std::string> countries) {
  WireAction a = action(std::move(type));
  a.countries = std::move(countries);
  return a;
}

WireAction edit(std::int64_t index, std::string field, std::string value) {
  WireAction a = action("edit_option");
  a.option_index = index;
  a.field = std::move(field);
  a.value = std::move(value);
  return a;
}

struct ActionCase {
  std::string name;
  WireAction action;
  Store store = Store::Apple;
  bool optimizer = true;
  std::size_t options = 2;
  // The accepted action, or the problem text.
  std::variant<AssistantAction, std::string> expected;
};

void PrintTo(const ActionCase& c, std::ostream* out) {
  *out << c.name;
}

const std::string k31(31, 'a');
const std::string kAccented30 = [] {
  std::string s;
  for (int i = 0; i < 30; ++i) s += "\u00e9";
  return s;
}();

const ActionCase kActionCases[] = {
    {"BlankKeywords", with_keywords("add_keywords", {" ", ""}), Store::Apple, true, 2,
     "action 1 (add_keywords): needs at least one keyword"},
    {"KeywordsTrimmedKeepingCaseAndRepeats", with_keywords("hide_keywords", {" Rain ", "", "Rain"}),
     Store::Apple, true, 2, KeywordsAction{"hide_keywords", {"Rain", "Rain"}}},
    {"EmptyCheckAccepted", with_keywords("run_check", {}), Store::Apple, true, 2,
     KeywordsAction{"run_check", {}}},
    {"RenameCaseOnly", rename("Photo", "photo"), Store::Apple, true, 2,
     RenameKeywordAction{"Photo", "photo"}},
    {"RenameSameAfterTrim", rename(" photo ", "photo"), Store::Apple, true, 2,
     "action 1 (rename_keyword): needs different, non-empty \"from\" and \"to\""},
    {"PhrasesUpperCaseMarket", phrases({"US"}), Store::Apple, true, 2,
     SetPhrasesAction{{{"kw", "US", "p"}}}},
    {"PhrasesUntrackedMarket", phrases({"us", "FR", "it"}), Store::Apple, true, 2,
     "action 1 (set_phrases): market \"FR\" is not tracked"},
    {"PhrasesNone", phrases({}), Store::Apple, true, 2,
     "action 1 (set_phrases): needs at least one phrase"},
    {"MarketsLowerCased", markets("add_markets", {" DE ", "fr"}), Store::Apple, true, 2,
     MarketsAction{"add_markets", {"de", "fr"}}},
    {"MarketsNotTwoLetters", markets("remove_markets", {"usa"}), Store::Apple, true, 2,
     "action 1 (remove_markets): \"usa\" is not a two-letter country code"},
    {"MarketsNone", markets("add_markets", {" "}), Store::Apple, true, 2,
     "action 1 (add_markets): needs at least one country code"},
    {"EditOutsideOptimizer", edit(99, "title", "x"), Store::Apple, false, 2,
     "action 1 (edit_option): option edits are only possible on the Optimize tab"},
    {"EditIndexTooHigh", edit(3, "title", "x"), Store::Apple, true, 2,
     "action 1 (edit_option): option_index must be between 0 and 1"},
    {"EditNoOptions", edit(0, "title", "x"), Store::Apple, true, 0,
     "action 1 (edit_option): option_index must be between 0 and 0"},
    {"EditNegativeIndex", edit(-1, "title", "x"), Store::Apple, true, 2,
     "action 1 (edit_option): option_index must be between 0 and 1"},
    {"EditSubtitleOnGoogle", edit(0, "subtitle", "x"), Store::Google, true, 2,
     "action 1 (edit_option): field \"subtitle\" does not exist for this store"},
    {"EditCapitalField", edit(0, "Title", "x"), Store::Google, true, 2,
     "action 1 (edit_option): field \"Title\" does not exist for this store"},
    {"EditTitleTooLong", edit(1, "title", k31), Store::Apple, true, 2,
     "action 1 (edit_option): App name would be 31 characters; the limit is 30"},
    {"EditAccentedTitleFits", edit(1, "title", kAccented30), Store::Apple, true, 2,
     EditOptionAction{1, ListingField::Title, kAccented30}},
    {"EditGoogleShortDescription", edit(0, "short_description", " x "), Store::Google, true, 2,
     EditOptionAction{0, ListingField::ShortDescription, " x "}},
    {"UnknownType", with_keywords("add_keyword", {"a"}), Store::Apple, true, 2,
     "action 1 (add_keyword): unknown action type \"add_keyword\""},
};

class AssistantActionCases : public ::testing::TestWithParam<ActionCase> {};

TEST_P(AssistantActionCases, AcceptedOrOneProblem) {
  const ActionCase& c = GetParam();
  const AssistantActionContext context{{"us", "de"}, c.options, c.optimizer};
  const WireAction actions[] = {c.action};

  const ValidatedActions result = validate_assistant_actions(actions, c.store, context);

  if (const auto* problem = std::get_if<std::string>(&c.expected)) {
    EXPECT_TRUE(result.accepted.empty());
    EXPECT_EQ(result.problems, std::vector<std::string>{*problem});
  } else {
    EXPECT_TRUE(result.problems.empty()) << result.problems.front();
    EXPECT_EQ(result.accepted,
              (std::vector<AssistantAction>{std::get<AssistantAction>(c.expected)}));
  }
}

INSTANTIATE_TEST_SUITE_P(Assistant, AssistantActionCases, ::testing::ValuesIn(kActionCases),
                         [](const auto& info) { return info.param.name; });

TEST(AssistantActions, ARejectedActionLeavesTheOthersNumberedInOrder) {
  const WireAction actions[] = {with_keywords("add_keyword", {"a"}), with_keywords("run_check", {}),
                                rename("a", "a")};
  const ValidatedActions result = validate_assistant_actions(actions, Store::Apple, {});
  EXPECT_EQ(result.accepted, (std::vector<AssistantAction>{KeywordsAction{"run_check", {}}}));
  EXPECT_EQ(result.problems,
            (std::vector<std::string>{
                "action 1 (add_keyword): unknown action type \"add_keyword\"",
                "action 3 (rename_keyword): needs different, non-empty \"from\" and \"to\""}));
}

TEST(AssistantSlashCommands, ExpandKnownWordsOnly) {
  const prompt::PromptPack pack({{"assistant.slash.ideas", "Find {ideas}."},
                                 {"assistant.slash.focus", "{text} Focus: {rest}"}});
  struct Case {
    std::string message;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"/ideas", "Find {ideas}."},
      {" /ideas  ", "Find {ideas}."},
      {"/ideas  travel apps ", "Find {ideas}. Focus: travel apps"},
      {"/new", ""},  // a missing template gives an empty text
      {"/Ideas", std::nullopt},
      {"/ideas\ttravel", std::nullopt},
      {"show /ideas", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(expand_slash_command(pack, c.message), c.expected) << c.message;
}

}  // namespace
}  // namespace ai::tasks
