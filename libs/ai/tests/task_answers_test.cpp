// Every AI task through the common run with a scripted provider: a good
// answer, one its domain check rejects and the repair mends, one that stays
// wrong; and the texts its reader gives for answers that do not read.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "ai/tasks/assistant_answer.h"
#include "ai/tasks/compose.h"
#include "ai/tasks/copy_answer.h"
#include "ai/tasks/creative.h"
#include "ai/tasks/keyword_suggestions.h"
#include "ai/tasks/localize_candidates.h"
#include "ai/tasks/localize_keywords.h"
#include "ai/tasks/localize_write.h"
#include "ai/tasks/niche_brainstorm.h"
#include "ai/tasks/scout.h"
#include "libs/ai/tests/fake_provider.h"

namespace ai::tasks {
namespace {

using nlohmann::json;
using quor_core::Store;

// What a run came to: the record in short, or "error: " and the detail.
using Outcome = std::string;
using TaskCall =
    std::function<std::expected<Outcome, AiError>(const AiRunner&, const AiCallScope&)>;

// Reduces ideas to the phrases idea_phrases returns and joins them with a bare comma, so two ideas
// read back as "a" and "b" show as "a,b" in an outcome string.
std::string ideas_text(const std::vector<PhraseIdea>& ideas) {
  return fmt::format("{}", fmt::join(idea_phrases(ideas), ","));
}

// n phrase ideas "p1".."pn", enough to satisfy a schema's minimum.
json numbered_ideas(int n, std::string first = "p1") {
  // The first idea carries the given phrase and reason "r", and the rest are "p2".."pn" with empty
  // reasons. With n = 15 and the default first phrase the list is p1..p15, and n <= 1 leaves only
  // the first idea. Passing a first phrase equal to a later one, as "p2", makes the list hold that
  // phrase twice.
  json ideas = json::array({{{"phrase", first}, {"reason", "r"}}});
  for (int i = 2; i <= n; ++i) ideas.push_back({{"phrase", fmt::format("p{}", i)}, {"reason", ""}});
  return ideas;
}

// A niche answer with the given title, tagline "t" and 15 ideas. The run cases vary only the title
// and the first phrase, to trip the empty-title and repeated-phrase checks.
std::string niche_answer(std::string title, std::string first_phrase) {
  return json{{"title", title}, {"tagline", "t"}, {"phrases", numbered_ideas(15, first_phrase)}}
      .dump();
}

// Builds a compose answer with exactly two options, which matches compose_call's count of 2, so
// only the titles decide whether the answer passes.
std::string compose_answer(std::string first_title, std::string second_title) {
  // Each option shares subtitle "s", keywords "k", one target phrase and a summary, so two options
  // differ only by title.
  const auto option = [](std::string title) {
    return json{{"draft", {{"title", title}, {"subtitle", "s"}, {"keywords", "k"}}},
                {"target_phrases", {"notes"}},
                {"summary", "why"}};
  };
  // Index 1 is the second option. The read cases treat the index as zero-based: index 2 with two
  // options, and index 0 with none, both fail to point to an option.
  return json{{"options", {option(first_title), option(second_title)}},
              {"recommended", 1},
              {"rationale", ""}}
      .dump();
}

// Each triple is keyword, country and phrase, in that order.
std::string localize_answer(std::vector<std::array<std::string, 3>> items) {
  json list = json::array();
  for (const auto& [keyword, country, phrase] : items)
    list.push_back({{"keyword", keyword}, {"country", country}, {"phrase", phrase}});
  return json{{"items", list}}.dump();
}

// Notes are " n " with their spaces, and the write outcomes show them unchanged, so the notes pass
// through untrimmed.
std::string write_answer(std::string title) {
  return json{{"draft", {{"title", title}, {"subtitle", ""}, {"keywords", ""}}}, {"notes", " n "}}
      .dump();
}

// Each pair is a source phrase and its candidate list, written as one set.
std::string candidates_answer(std::vector<std::pair<std::string, std::vector<std::string>>> sets) {
  json list = json::array();
  for (const auto& [source, candidates] : sets)
    list.push_back({{"source", source}, {"candidates", candidates}});
  return json{{"sets", list}}.dump();
}

// The domain check shared by the compose, write and copy cases: one problem when the title holds a
// '!', otherwise none.
std::vector<std::string> title_check(const ListingDraft& draft) {
  if (draft.title.find('!') == std::string::npos) return {};
  return {"title has a \"!\""};
}

std::vector<std::string> store_title_check(Store, const ListingDraft& draft) {
  return title_check(draft);
}

// Only the store is set, and every task here runs for Store::Apple.
prompt::PromptContext apple_context() {
  prompt::PromptContext context;
  context.store = Store::Apple;
  return context;
}

prompt::MarketContext market(std::string country, std::string language, bool english) {
  prompt::MarketContext m;
  m.country = std::move(country);
  m.language = std::move(language);
  m.english = english;
  return m;
}

// Passes an error through unchanged and turns a record into its short text. Record is given
// explicitly at each call, because a lambda does not convert to std::function during deduction.
template <typename Record>
std::expected<Outcome, AiError> outcome_of(std::expected<Record, AiError> result,
                                           const std::function<Outcome(const Record&)>& show) {
  if (!result) return std::unexpected(result.error());
  return show(*result);
}

// The tracked keyword has a double space. SuggestionsRepaired still rejects "Photo Editor" as
// already tracked, so tracked phrases are compared after case and spacing are evened out. The
// outcome is the from_listing phrases, a slash, then the ideas.
TaskCall keyword_suggestion_call() {
  return [](const AiRunner& runner, const AiCallScope& scope) {
    KeywordSuggestionInput input;
    input.tracked_keywords = {"photo  editor"};
    input.count = 5;
    return outcome_of<KeywordSuggestions>(
        suggest_listing_keywords(runner, scope, apple_context(), input),
        [](const KeywordSuggestions& s) {
          return ideas_text(s.from_listing) + "/" + ideas_text(s.ideas);
        });
  };
}

// The outcome is the title, the first phrase as read back and the count of phrases. For example, "
// Rain  SOUNDS" comes back as "rain sounds", giving "Rainy/rain sounds/15".
TaskCall niche_call() {
  return [](const AiRunner& runner, const AiCallScope& scope) {
    return outcome_of<NicheBrainstorm>(
        brainstorm_niche(runner, scope, apple_context(), NicheBrainstormInput{"an app", {}}),
        [](const NicheBrainstorm& b) {
          return b.title + "/" + b.phrases.front().phrase + "/" + std::to_string(b.phrases.size());
        });
  };
}

// One measured phrase, "Rain Sounds", so an answer proposing "rain sounds" in any case or spacing
// is rejected as already measured.
TaskCall scout_call() {
  return [](const AiRunner& runner, const AiCallScope& scope) {
    ScoutInput input;
    input.measured.push_back(prompt::PhraseMetric{"Rain Sounds", {}, {}, {}, {}});
    input.count = 3;
    return outcome_of<ScoutWire>(scout_phrases(runner, scope, apple_context(), input),
                                 [](const ScoutWire& w) { return ideas_text(w.phrases); });
  };
}

// Brand "Acme" and a count of 2, with the '!' title check. In ComposeStaysWrong, "Acme  notes!"
// and "acme NOTES!" count as identical options, so option comparison ignores case and repeated
// spaces.
TaskCall compose_call() {
  return [](const AiRunner& runner, const AiCallScope& scope) {
    ComposeInput input;
    input.brand = {"Acme"};
    input.count = 2;
    return outcome_of<ComposeResult>(
        compose_options(runner, scope, apple_context(), input, &store_title_check),
        [](const ComposeResult& r) {
          return r.options[0].draft.title + "," + r.options[1].draft.title + "/" +
                 std::to_string(r.recommended);
        });
  };
}

// The markets are copied into the lambda, because the returned call outlives the argument. Each
// result prints as keyword@country=phrase, with "(en)" for English markets. The English cases show
// those markets answered without any request, and listed before the others.
TaskCall localize_keywords_call(std::vector<prompt::MarketContext> markets) {
  return [markets](const AiRunner& runner, const AiCallScope& scope) {
    const LocalizeKeywordsRequest request{{"photo editor", "collage"}, markets};
    return outcome_of<std::vector<LocalizedKeyword>>(
        localize_keywords_task(runner, apple_context(), request, scope),
        [](const std::vector<LocalizedKeyword>& results) {
          std::vector<std::string> lines;
          for (const LocalizedKeyword& r : results)
            lines.push_back(
                fmt::format("{}@{}={}{}", r.keyword, r.country, r.phrase, r.english ? "(en)" : ""));
          return fmt::format("{}", fmt::join(lines, ","));
        });
  };
}

// Two non-English markets, so each keyword needs a phrase for "de" and for "fr": four items in
// all.
const std::vector<prompt::MarketContext> kGermanAndFrench = {market("de", "German", false),
                                                             market("fr", "French", false)};

// A default request is enough, because only the scripted answer and the '!' check shape the
// result. The title is kept as answered, spaces included, as " Fotos " in LocalizeWriteGood.
TaskCall localize_write_call() {
  return [](const AiRunner& runner, const AiCallScope& scope) {
    const DraftCheck check = &store_title_check;
    return outcome_of<LocaleListing>(
        localize_write_task(runner, apple_context(), LocalizeWriteRequest{}, scope, check),
        [](const LocaleListing& l) { return l.draft.title + "/" + l.notes; });
  };
}

// The outcome prints each set as source:candidates joined by "+". The source is shown as answered:
// "Photo  Editor" is accepted for the core phrase "photo editor" but printed with its double
// space.
TaskCall candidates_call() {
  return [](const AiRunner& runner, const AiCallScope& scope) {
    LocalizeCandidatesRequest request;
    request.core_phrases = {"photo editor", "collage maker"};
    return outcome_of<std::vector<CandidateSet>>(
        suggest_locale_candidates(runner, apple_context(), request, scope),
        [](const std::vector<CandidateSet>& sets) {
          std::vector<std::string> lines;
          for (const CandidateSet& set : sets)
            lines.push_back(fmt::format("{}:{}", set.source, fmt::join(set.candidates, "+")));
          return fmt::format("{}", fmt::join(lines, ","));
        });
  };
}

// Reuses title_check on the description by putting it in a title, so a '!' in a copy description
// is reported as "title has a \"!\"".
std::vector<std::string> bang_check(const CopyDraft& draft) {
  ListingDraft as_title;
  as_title.title = draft.description;
  return title_check(as_title);
}

// The copy and assistant workflows run their readers themselves; here with
// a schema that only asks for an object.
TaskCall copy_call() {
  // The decoder receives the parsed answer and the provider id. The second flag of {true, true}
  // makes a missing promotional_text a problem here (CopyStaysWrong). copy_reader's {true, false}
  // accepts a description alone.
  return [](const AiRunner& runner, const AiCallScope& scope) {
    return outcome_of<CopyDraft>(
        run_task_with_repair(
            runner, scope, "system", "prompt", json{{"type", "object"}},
            [](const json& answer, AiProviderId provider) {
              return decode_copy_draft(answer, provider, {true, true}, &bang_check);
            }),
        [](const CopyDraft& d) { return d.description + "/" + d.promotional_text; });
  };
}

TaskCall assistant_call() {
  // The outcome is the reply text and the number of actions. The context is taken by reference,
  // which holds because run_task_with_repair has returned before the lambda ends.
  return [](const AiRunner& runner, const AiCallScope& scope) {
    const AssistantActionContext context{{"us"}, 0, false};
    return outcome_of<WireReply>(
        run_task_with_repair(runner, scope, "system", "prompt", json{{"type", "object"}},
                             [&context](const json& answer, AiProviderId provider) {
                               return decode_assistant_reply(answer, provider, Store::Apple,
                                                             context);
                             }),
        [](const WireReply& r) { return r.reply + "/" + std::to_string(r.actions.size()); });
  };
}

// One action with all nine fields filled. This matches the nine-element positional form that the
// read cases expect of a WireAction.
std::string assistant_answer(std::string type, std::vector<std::string> keywords) {
  return json{{"reply", "ok"},
              {"actions",
               {{{"type", type},
                 {"keywords", keywords},
                 {"from", ""},
                 {"to", ""},
                 {"phrases", json::array()},
                 {"countries", json::array()},
                 {"option_index", 0},
                 {"field", ""},
                 {"value", ""}}}}}
      .dump();
}

// One scripted run: the answers the provider gives in order, the expected short outcome, and how
// many requests the provider must have seen.
struct RunCase {
  std::string name;
  TaskCall call;
  std::vector<std::string> answers;
  Outcome expected;  // the record in short, or "error: " and the detail
  // 1 when the first answer passes, 2 when a second answer is needed, and 0 when the task answers
  // without calling the provider.
  std::size_t requests;
};

// Lets gtest print a failing case by its name instead of by its bytes.
void PrintTo(const RunCase& c, std::ostream* out) {
  *out << c.name;
}

// The double space, leading space and capitals read back as "notes app" and "daily journal", which
// shows that suggestion phrases are normalized.
const std::string kGoodSuggestions = R"({"from_listing":[{"phrase":"Notes  App","reason":""}],)"
                                     R"("ideas":[{"phrase":" Daily Journal","reason":"r"}]})";
const std::string kGoodScout = R"({"phrases":[{"phrase":"Ocean  WAVES","reason":"r"}]})";
// "DE" and "Foto  Editor" come back as "de" and "foto editor", so countries and phrases are
// lowercased and spaces collapsed.
const std::string kGoodLocalized = localize_answer({{"photo editor", "DE", "Foto  Editor"},
                                                    {"photo editor", "fr", "retouche photo"},
                                                    {"collage", "de", "Collage"},
                                                    {"collage", "fr", "collage photo"}});
// The first source differs from the core phrase "photo editor" only by case and spacing, and it
// still counts as that phrase's set.
const std::string kGoodCandidates = candidates_answer(
    {{"Photo  Editor", {"Fotobearbeitung", "Foto Editor"}}, {"collage maker", {"a", "b"}}});

// Each task has a good case with one request, a repaired case whose first answer fails a check and
// whose second passes, and a stays-wrong case. In a stays-wrong case the error lists only the
// second answer's problems, joined by "; ". For example, SuggestionsStayWrong reports the second
// answer's empty phrase and its tracked "Photo Editor", not the first answer's faults.
const RunCase kRunCases[] = {
    {"SuggestionsGood",
     keyword_suggestion_call(),
     {kGoodSuggestions},
     "notes app/daily journal",
     1},
    {"SuggestionsRepaired",
     keyword_suggestion_call(),
     {R"({"from_listing":[],"ideas":[{"phrase":"Photo Editor","reason":""}]})", kGoodSuggestions},
     "notes app/daily journal",
     2},
    {"SuggestionsStayWrong",
     keyword_suggestion_call(),
     {R"({"from_listing":[{"phrase":"notes","reason":""}],"ideas":[{"phrase":"Notes","reason":""}]})",
      R"({"from_listing":[{"phrase":"","reason":""}],)"
      R"("ideas":[{"phrase":"Notes","reason":""},{"phrase":"Photo Editor","reason":""}]})"},
     "error: phrases: empty phrase; ideas: \"Photo Editor\" is already tracked",
     2},
    {"NicheGood",
     niche_call(),
     {niche_answer("Rainy", " Rain  SOUNDS")},
     "Rainy/rain sounds/15",
     1},
    {"NicheRepaired",
     niche_call(),
     {niche_answer("Rainy", "p2"), niche_answer("Rainy", "rain")},
     "Rainy/rain/15",
     2},
    {"NicheStaysWrong",
     niche_call(),
     {niche_answer(" ", "p1"), niche_answer(" ", "P3")},
     "error: phrases: \"p3\" appears more than once; title is empty",
     2},
    {"ScoutGood", scout_call(), {kGoodScout}, "ocean waves", 1},
    {"ScoutRepaired",
     scout_call(),
     {R"({"phrases":[{"phrase":"rain sounds","reason":""}]})", kGoodScout},
     "ocean waves",
     2},
    {"ScoutStaysWrong",
     scout_call(),
     {R"({"phrases":[{"phrase":" ","reason":""}]})",
      R"({"phrases":[{"phrase":"RAIN  sounds","reason":""}]})"},
     "error: \"RAIN  sounds\" was already measured",
     2},
    {"ComposeGood",
     compose_call(),
     {compose_answer("Acme Notes", "ACME journal")},
     "Acme Notes,ACME journal/1",
     1},
    {"ComposeRepaired",
     compose_call(),
     {compose_answer("Acme!", "Acme journal"), compose_answer("Acme Notes", "Acme journal")},
     "Acme Notes,Acme journal/1",
     2},
    {"ComposeStaysWrong",
     compose_call(),
     {compose_answer("Notes", "Acme"), compose_answer("Acme  notes!", "acme NOTES!")},
     "error: option 1: title has a \"!\"; option 2: title has a \"!\"; option 2 is identical to "
     "an earlier option",
     2},
    {"LocalizeKeywordsGood",
     localize_keywords_call(kGermanAndFrench),
     {kGoodLocalized},
     "photo editor@de=foto editor,photo editor@fr=retouche photo,collage@de=collage,"
     "collage@fr=collage photo",
     1},
    {"LocalizeKeywordsRepaired",
     localize_keywords_call(kGermanAndFrench),
     {localize_answer({{"photo editor", "de", "x"}, {"collage", "de", "y"}}), kGoodLocalized},
     "photo editor@de=foto editor,photo editor@fr=retouche photo,collage@de=collage,"
     "collage@fr=collage photo",
     2},
    {"LocalizeKeywordsStayWrong",
     localize_keywords_call(kGermanAndFrench),
     {localize_answer({{"photo editor", "de", "x"}}), localize_answer({{"photo editor", "de", "x"},
                                                                       {"Photo Editor", "fr", "x"},
                                                                       {"photo editor", "fr", " "},
                                                                       {"collage", "de", "y"},
                                                                       {"extra", "it", "z"}})},
     "error: missing a phrase for keyword \"photo editor\" in market \"fr\"; missing a phrase for "
     "keyword \"collage\" in market \"fr\"",
     2},
    {"LocalizeKeywordsEnglishOnly",
     localize_keywords_call({market("us", "English", true), market("gb", "English", true)}),
     {},
     "photo editor@us=photo editor(en),collage@us=collage(en),photo editor@gb=photo "
     "editor(en),collage@gb=collage(en)",
     0},
    {"LocalizeKeywordsEnglishFirst",
     localize_keywords_call({market("de", "German", false), market("us", "English", true)}),
     {localize_answer({{"collage", "de", "Collage"}, {"photo editor", "de", "foto"}})},
     "photo editor@us=photo editor(en),collage@us=collage(en),photo editor@de=foto,"
     "collage@de=collage",
     1},
    {"LocalizeWriteGood", localize_write_call(), {write_answer(" Fotos ")}, " Fotos / n ", 1},
    {"LocalizeWriteRepaired",
     localize_write_call(),
     {write_answer("Fotos!"), write_answer("Fotos")},
     "Fotos/ n ",
     2},
    {"LocalizeWriteStaysWrong",
     localize_write_call(),
     {write_answer("Fotos!"), write_answer("Fotos!!")},
     "error: title has a \"!\"",
     2},
    {"CandidatesGood",
     candidates_call(),
     {kGoodCandidates},
     "Photo  Editor:Fotobearbeitung+Foto Editor,collage maker:a+b",
     1},
    {"CandidatesRepaired",
     candidates_call(),
     {candidates_answer({{"photo editor", {"a", "b"}}}), kGoodCandidates},
     "Photo  Editor:Fotobearbeitung+Foto Editor,collage maker:a+b",
     2},
    {"CandidatesStayWrong",
     candidates_call(),
     {candidates_answer({{"photo editor", {"a", "b"}}}),
      candidates_answer(
          {{"photo editor", {"Fotobearbeitung", "fotobearbeitung ", "x"}}, {"other", {"a", "b"}}})},
     "error: no candidate set for core phrase \"collage maker\"; candidates for \"photo editor\" "
     "repeat each other",
     2},
    {"CopyGood",
     copy_call(),
     {R"({"description":"Long","promotional_text":"Short"})"},
     "Long/Short",
     1},
    {"CopyRepaired",
     copy_call(),
     {R"({"description":" ","promotional_text":"Short","rationale":"r"})",
      R"({"description":"Long","promotional_text":"Short"})"},
     "Long/Short",
     2},
    {"CopyStaysWrong",
     copy_call(),
     {R"({"description":"!"})", R"({"description":"! "})"},
     "error: promotional_text is empty; title has a \"!\"",
     2},
    {"AssistantGood", assistant_call(), {assistant_answer("run_check", {})}, "ok/1", 1},
    {"AssistantRepaired",
     assistant_call(),
     {assistant_answer("add_keywords", {" "}), assistant_answer("add_keywords", {"rain"})},
     "ok/1",
     2},
    {"AssistantStaysWrong",
     assistant_call(),
     {assistant_answer("add_keyword", {"rain"}), assistant_answer("hide_keywords", {""})},
     "error: action 1 (hide_keywords): needs at least one keyword",
     2},
};

// A fixture with no state: each case builds its own provider and runner.
class TaskRunCases : public ::testing::TestWithParam<RunCase> {};

// Checks that every task reads and checks its answer, and asks again at most once before giving
// up.
TEST_P(TaskRunCases, AnswersAreReadCheckedAndRepairedOnce) {
  const RunCase& c = GetParam();
  // The fake provider reports itself as Codex, so the test can check that errors name the provider
  // that answered.
  auto provider = std::make_shared<testing::FakeProvider>(AiProviderId::Codex);
  std::vector<testing::FakeProvider::Answer> answers;
  // Answers are queued in case order, and each request consumes the next one.
  for (const std::string& text : c.answers) answers.emplace_back(testing::text_answer(text));
  provider->script(std::move(answers));
  // A fresh pool and an empty prompt pack per case, so no case sees another's state.
  const AiRunner runner{.provider = provider,
                        .pool = AiPool::create(),
                        .pack = std::make_shared<prompt::PromptPack>()};
  // Stop is never requested, so a case can only end by an answer or an error.
  std::stop_source stop;

  const auto outcome = c.call(runner, AiCallScope(stop.get_token()));

  // An error is folded into the same "error: " text that the expected outcome uses, so one
  // comparison covers both paths.
  EXPECT_EQ(outcome ? *outcome : "error: " + outcome.error().detail(), c.expected);
  // A run that fails after its repair must fail as invalid output, attributed to the provider that
  // answered.
  if (!outcome) {
    EXPECT_EQ(outcome.error().kind(), AiErrorKind::InvalidOutput);
    EXPECT_EQ(outcome.error().provider(), AiProviderId::Codex);
  }
  // The request count separates a first-time pass from a repaired pass that ends with the same
  // outcome.
  EXPECT_EQ(provider->requests().size(), c.requests);
}

// Each instantiated test is named after its case, such as Tasks/TaskRunCases.ComposeRepaired/….
INSTANTIATE_TEST_SUITE_P(Tasks, TaskRunCases, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return info.param.name; });

// What a reader makes of an answer: "problems: " and the problems joined,
// or "error: " and the error's detail.
using Reader = std::function<Outcome(const json&)>;

// A reading that decoded cleanly with no problems gives just "problems: ", with nothing after the
// colon.
template <typename Record>
Outcome reading_of(const CheckedAnswer<Record>& reading) {
  if (!reading) return "error: " + reading.error().detail();
  return fmt::format("problems: {}", fmt::join(reading->problems, "; "));
}

// Empty third argument, so no tracked phrases are involved and only decoding and shape problems
// show.
Reader suggestions_reader() {
  return [](const json& answer) {
    return reading_of(decode_keyword_suggestions(answer, AiProviderId::Codex, {}));
  };
}

// Asks for 3 options with brand "Acme", so a two-option answer reports the count. The store picks
// the draft fields: for Google, differing subtitles don't keep "Acme" and "acme " apart, while
// their short descriptions "x" and "X" also compare equal.
Reader compose_reader(Store store) {
  return [store](const json& answer) {
    const std::vector<std::string> brand = {"Acme"};
    return reading_of(
        decode_compose_result(answer, AiProviderId::Codex, store, 3, brand, &store_title_check));
  };
}

// Expects a single pair, keyword "a" in market "de". The array form answering "DE" reads with no
// problems, so the country is matched regardless of case.
Reader localize_reader() {
  return [](const json& answer) {
    const std::vector<KeywordMarketPair> expected = {{"a", "de"}};
    return reading_of(decode_localize_wire(answer, AiProviderId::Codex, expected));
  };
}

// Its check returns no problems, so only decoding errors and built-in problems can appear.
Reader write_reader() {
  return [](const json& answer) {
    return reading_of(decode_locale_listing(
        answer, AiProviderId::Codex, Store::Apple,
        [](Store, const ListingDraft&) { return std::vector<std::string>{}; }));
  };
}

// A single core phrase "a", so only answer shape and that phrase's set matter.
Reader candidates_reader() {
  return [](const json& answer) {
    const std::vector<std::string> core = {"a"};
    return reading_of(decode_candidates_wire(answer, AiProviderId::Codex, core));
  };
}

// Flags {true, false} with an empty check. A lone description, or a one-element array, reads with
// no problems, while a blank description is still reported.
Reader copy_reader() {
  return [](const json& answer) {
    return reading_of(
        decode_copy_draft(answer, AiProviderId::Codex, {true, false},
                          [](const CopyDraft&) { return std::vector<std::string>{}; }));
  };
}

// A default action context, so these cases test reading only, not whether an action fits a
// project.
Reader assistant_reader() {
  return [](const json& answer) {
    return reading_of(decode_assistant_reply(answer, AiProviderId::Codex, Store::Apple, {}));
  };
}

// Five captions and the event of an App Store project.
Reader creative_reader() {
  // With these limits a 31-character event name is reported as over 30 characters
  // (CreativeProblems). A missing long description and a short caption list are reported as
  // problems, not as decoding errors.
  return [](const json& answer) {
    return reading_of(decode_creative_copy(answer, AiProviderId::Codex, {5, true},
                                           creative_limits(Store::Apple)));
  };
}

// One answer text for one reader, with its expected "problems: " or "error: " outcome.
struct ReadCase {
  std::string name;
  Reader read;
  std::string answer;
  Outcome expected;
};

// Prints a failing case by its name.
void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

// Every reader accepts either an object with named fields or an array listing the fields in order.
// An array that is too short fails with the expected element count, an array that is too long
// fails with "expected fewer elements", and a wrong type or null fails with its type. Decoding
// errors carry a "decode: " prefix, while checks that fail after a clean decode come back as
// problems.
const ReadCase kReadCases[] = {
    {"SuggestionsArrayForm", suggestions_reader(), R"([[["a","r"]],[{"phrase":"b","reason":""}]])",
     "problems: "},
    {"SuggestionsShortArray", suggestions_reader(), "[]",
     "error: decode: invalid length 0, expected struct KeywordSuggestions with 2 elements"},
    {"SuggestionsLongArray", suggestions_reader(), "[[],[],[]]",
     "error: decode: invalid length 3, expected fewer elements in array"},
    {"SuggestionsMissingField", suggestions_reader(), R"({"ideas":[],"x":1})",
     "error: decode: missing field `from_listing`"},
    {"SuggestionsNotAList", suggestions_reader(), R"({"from_listing":"a","ideas":[]})",
     "error: decode: invalid type: string \"a\", expected a sequence"},
    {"SuggestionsIdeaTooLong", suggestions_reader(),
     R"({"from_listing":[["a","r","x"]],"ideas":[]})",
     "error: decode: invalid length 3, expected fewer elements in array"},
    {"SuggestionsIdeaNullReason", suggestions_reader(),
     R"({"from_listing":[],"ideas":[{"phrase":"a","reason":null}]})",
     "error: decode: invalid type: null, expected a string"},
    {"SuggestionsNotAnObject", suggestions_reader(), "5",
     "error: decode: invalid type: integer `5`, expected struct KeywordSuggestions"},
    {"ComposeCountAndIndex", compose_reader(Store::Apple),
     R"({"options":[{"draft":{"title":"Acme"},"target_phrases":["a"],"summary":""},)"
     R"({"draft":["Notes Journal","s"],"target_phrases":["a"],"summary":""}],)"
     R"("recommended":2,"rationale":""})",
     "problems: expected exactly 3 options, got 2; recommended index 2 does not point to an "
     "option; option 2: title must keep the brand \"Acme\""},
    {"ComposeNoOptions", compose_reader(Store::Apple),
     R"({"options":[],"recommended":0,"rationale":""})",
     "problems: expected exactly 3 options, got 0; recommended index 0 does not point to an "
     "option"},
    {"ComposeGoogleKeyIgnoresAppleFields", compose_reader(Store::Google),
     R"({"options":[{"draft":{"title":"Acme","short_description":"x","subtitle":"1"},"target_phrases":["a"],"summary":""},)"
     R"({"draft":{"title":"acme ","short_description":"X","subtitle":"2"},"target_phrases":["a"],"summary":""},)"
     R"({"draft":{"title":"Acme","short_description":"y"},"target_phrases":["a"],"summary":""}],)"
     R"("recommended":0,"rationale":""})",
     "problems: option 2 is identical to an earlier option"},
    {"ComposeDraftTooLong", compose_reader(Store::Apple),
     R"({"options":[{"draft":["a","b","c","d","e"],"target_phrases":["a"],"summary":""}],"recommended":0,"rationale":""})",
     "error: decode: invalid length 5, expected fewer elements in array"},
    {"ComposeNegativeIndex", compose_reader(Store::Apple),
     R"({"options":[],"recommended":-1,"rationale":""})",
     "error: decode: invalid value: integer `-1`, expected u64"},
    {"LocalizeArrayForm", localize_reader(), R"([[["a","DE","b"]]])", "problems: "},
    {"LocalizeEmptyArray", localize_reader(), "[]",
     "error: decode: invalid length 0, expected struct LocalizeWire with 1 element"},
    {"LocalizeShortItem", localize_reader(), R"({"items":[["a","de"]]})",
     "error: decode: invalid length 2, expected struct LocalizeWireItem with 3 elements"},
    {"LocalizeItemNotARecord", localize_reader(), R"({"items":[true]})",
     "error: decode: invalid type: boolean `true`, expected struct LocalizeWireItem"},
    {"LocalizeMissingPhrase", localize_reader(), R"({"items":[{"keyword":"a","country":"de"}]})",
     "error: decode: missing field `phrase`"},
    {"WriteShortArray", write_reader(), R"([{}])",
     "error: decode: invalid length 1, expected struct LocaleListing with 2 elements"},
    {"WriteLongArray", write_reader(), R"([{},"n","x"])",
     "error: decode: invalid length 3, expected fewer elements in array"},
    {"WriteNullNotes", write_reader(), R"({"draft":{},"notes":null})",
     "error: decode: invalid type: null, expected a string"},
    {"WriteDraftNotARecord", write_reader(), R"({"draft":"t","notes":""})",
     "error: decode: invalid type: string \"t\", expected struct ListingDraft"},
    {"WriteNotAnObject", write_reader(), R"("x")",
     "error: decode: invalid type: string \"x\", expected struct LocaleListing"},
    {"CandidatesLongArray", candidates_reader(), R"([[],[]])",
     "error: decode: invalid length 2, expected fewer elements in array"},
    {"CandidatesShortSet", candidates_reader(), R"({"sets":[["a"]]})",
     "error: decode: invalid length 1, expected struct CandidateSet with 2 elements"},
    {"CandidatesMissingCandidates", candidates_reader(), R"({"sets":[{"source":"a"}]})",
     "error: decode: missing field `candidates`"},
    {"CandidatesNotAnObject", candidates_reader(), "null",
     "error: decode: invalid type: null, expected struct CandidatesWire"},
    {"CopyOnlyDescription", copy_reader(), R"({"description":"d"})", "problems: "},
    {"CopyArrayOfOne", copy_reader(), R"(["d"])", "problems: "},
    {"CopyBlankDescription", copy_reader(), R"(["  ","p"])", "problems: description is empty"},
    {"CopyFourElements", copy_reader(), R"(["a","b","c","d"])",
     "error: decode: invalid length 4, expected fewer elements in array"},
    {"CopyNullField", copy_reader(), R"({"rationale":null})",
     "error: decode: invalid type: null, expected a string"},
    {"CopyNotAnObject", copy_reader(), "1.5",
     "error: decode: invalid type: floating point `1.5`, expected struct CopyDraft"},
    {"AssistantMissingActions", assistant_reader(), R"({"reply":"hi"})",
     "error: decode: missing field `actions`"},
    {"AssistantShortArray", assistant_reader(), R"(["hi"])",
     "error: decode: invalid length 1, expected struct WireReply with 2 elements"},
    {"AssistantLongArray", assistant_reader(), R"(["hi",[],1])",
     "error: decode: invalid length 3, expected fewer elements in array"},
    {"AssistantActionsNotAList", assistant_reader(), R"({"reply":"hi","actions":{}})",
     "error: decode: invalid type: map, expected a sequence"},
    {"AssistantActionMissingType", assistant_reader(),
     R"({"reply":"","actions":[{"keywords":[]}]})", "error: decode: missing field `type`"},
    {"AssistantActionShortArray", assistant_reader(),
     R"({"reply":"","actions":[["run_check",[]]]})",
     "error: decode: invalid length 2, expected struct WireAction with 9 elements"},
    {"AssistantFractionIndex", assistant_reader(),
     R"({"reply":"","actions":[["edit_option",[],"","",[],[],1.5,"title","x"]]})",
     "error: decode: invalid type: floating point `1.5`, expected i64"},
    {"AssistantHugeIndex", assistant_reader(),
     R"({"reply":"","actions":[["edit_option",[],"","",[],[],9223372036854775808,"title","x"]]})",
     "error: decode: invalid value: integer `9223372036854775808`, expected i64"},
    {"AssistantShortOverride", assistant_reader(),
     R"({"reply":"","actions":[["set_phrases",[],"","",[["a","us"]],[],0,"",""]]})",
     "error: decode: invalid length 2, expected struct PhraseOverride with 3 elements"},
    {"CreativeNullRationale", creative_reader(),
     R"({"captions":["a","b","c","d","e"],"rationale":null})",
     "error: decode: invalid type: null, expected a string"},
    {"CreativeEventNotARecord", creative_reader(), R"({"event":"x"})",
     "error: decode: invalid type: string \"x\", expected struct EventCopy"},
    {"CreativeArrayForm", creative_reader(),
     R"([["a","b","c","d","e"],{"name":"n","short_description":"s","long_description":"l"},""])",
     "problems: "},
    {"CreativeProblems", creative_reader(),
     R"({"captions":["a"," ","c","d"],"event":{"name":"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn","short_description":"s"}})",
     "problems: write exactly 5 captions; caption 2 is empty; event.name is over 30 characters; "
     "event.long_description is empty"},
    {"AssistantArrayForm", assistant_reader(),
     R"(["hi",[["remove_markets",[],"","",[],["DE "],0,"",""]]])", "problems: "},
};

// A fixture with no state: each case carries its own reader.
class TaskReadCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TaskReadCases, ReaderOutcome) {
  const ReadCase& c = GetParam();
  // The answer text is parsed as JSON first, so each case tests the reader and not the parser.
  EXPECT_EQ(c.read(json::parse(c.answer)), c.expected);
}

// Each instantiated read test is named after its case.
INSTANTIATE_TEST_SUITE_P(Tasks, TaskReadCases, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ai::tasks
