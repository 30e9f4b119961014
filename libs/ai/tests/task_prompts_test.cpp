// The prompt each task renders: every variable filled from the task's input
// as the templates expect it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/prompt/shipped.h"
#include "ai/tasks/compose.h"
#include "ai/tasks/creative.h"
#include "ai/tasks/keyword_suggestions.h"
#include "ai/tasks/localize_candidates.h"
#include "ai/tasks/localize_keywords.h"
#include "ai/tasks/localize_write.h"
#include "ai/tasks/niche_brainstorm.h"
#include "ai/tasks/scout.h"
#include "libs/ai/tests/placeholders.h"

namespace ai::tasks {
namespace {

using quor_core::Store;

// Each template shows its variables, so the test sees which value went where.
const prompt::PromptPack& echo_pack() {
  // A function-local static, built on first use and shared by every case and test.
  static const prompt::PromptPack pack({
      {"keywords.market.english", "{country} in English"},
      {"keywords.market.local", "{country} in {language}"},
      {"keywords.listing.description", "D[{description}]"},
      {"keywords.listing.prompt",
       "market={market}|listing={listing}|description={description}|existing={existing}|"
       "max_ideas={max_ideas}"},
      {"keywords.niche.prompt",
       "market={market}|idea={idea}|tag_max={tag_max}|tag_label={tag_label}|min={min}|max={max}"},
      {"optimizer.scout.prompt",
       "locale={locale}|country={country}|listing={listing}|measured={measured}|max={max}"},
      {"optimizer.compose.prompt",
       "locale={locale}|country={country}|listing={listing}|metrics={metrics}|brand={brand}|"
       "wanted={wanted}|fields={fields}"},
      {"localize.market_label", "{country}:{language}"},
      {"localize.keywords.prompt", "keywords={keywords}|markets={markets}"},
      {"localize.write.prompt",
       "source_locale={source_locale}|main={main}|target_locale={target_locale}|"
       "market={market}|winners={winners}|brand={brand}"},
      {"localize.candidates.hint.english", "hint en"},
      {"localize.candidates.prompt",
       "source_locale={source_locale}|target_locale={target_locale}|market={market}|"
       "phrases={phrases}|hint={hint}"},
      {"creative.directions", "Dir[{directions}]"},
      {"creative.rule.captions", "{count} captions of {limit}"},
      {"creative.rule.event.apple", "apple event {name_limit}/{short_limit}/{long_limit}"},
      {"creative.rule.event.google", "google event {name_limit}/{short_limit}/{long_limit}"},
      {"creative.prompt",
       "locale={locale}|country={country}|listing={listing}|targets={targets}|rules={rules}|"
       "directions={directions}"},
  });
  return pack;
}

// Only the store is set. The expected texts show it decides the listing field labels and limits,
// e.g. Google's "Title (…/30 chars)" and Apple's "App name", "Subtitle" and "Keyword field".
prompt::PromptContext context_for(Store store) {
  prompt::PromptContext context;
  context.store = store;
  return context;
}

// The country is lowercase here, and the expected prompts show it upper-cased as "DE". english is
// left at its default, which the LocalizeKeywords case shows is treated as a non-English market.
prompt::MarketContext german() {
  prompt::MarketContext market;
  market.country = "de";
  market.language = "German";
  return market;
}

// Only the title is set; "Notes" is 5 characters, which renders as "Title (5/30 chars): Notes".
prompt::ListingFieldTexts notes_listing() {
  prompt::ListingFieldTexts listing;
  listing.title = "Notes";
  return listing;
}

// name becomes the test's name suffix, and build takes the pack so the same case runs against both
// the echo pack and the shipped pack. prompt is the text expected with the echo pack.
struct PromptCase {
  std::string name;
  std::function<TaskRequest(const prompt::PromptPack&)> build;
  std::string prompt;
};

// gtest prints a parameter with this in failure output, so a failing case shows its name.
void PrintTo(const PromptCase& c, std::ostream* out) {
  *out << c.name;
}

// count is rendered as max_ideas: the cases show 0 becoming 5 and 100 becoming 40. A missing
// description leaves {description} empty, while a given one is trimmed, wrapped in a data block
// and put through keywords.listing.description.
TaskRequest suggestions(const prompt::PromptPack& pack, std::uint64_t count,
                        std::optional<std::string> description) {
  KeywordSuggestionInput input;
  input.listing = notes_listing();
  input.market = german();
  input.description = std::move(description);
  input.count = count;
  return keyword_suggestions_request(pack, context_for(Store::Google), input);
}

// The Google listing block for notes_listing: the 5-character title, then an empty short
// description counted against 80.
const std::string kGoogleNotes =
    "<data name=\"listing\">\nTitle (5/30 chars): Notes\nShort description (0/80 chars):\n</data>";

const PromptCase kPromptCases[] = {
    {"SuggestionsWithoutDescription", [](auto& pack) { return suggestions(pack, 0, std::nullopt); },
     "market=DE in German|listing=" + kGoogleNotes +
         "|description=|existing=<data name=\"tracked_keywords\">\n(none)\n</data>|max_ideas=5"},
    {"SuggestionsWithDescription", [](auto& pack) { return suggestions(pack, 100, "  Write.  "); },
     "market=DE in German|listing=" + kGoogleNotes +
         "|description=D[<data name=\"description\">\nWrite.\n</data>]|existing=<data "
         "name=\"tracked_keywords\">\n(none)\n</data>|max_ideas=40"},
    {"NicheOnTheAppStore",
     [](auto& pack) {
       // On Apple the tag is the 30-character subtitle; on Google it is the 80-character short
       // description. min and max render as 15 and 25 in both.
       return niche_brainstorm_request(pack, context_for(Store::Apple), {"notes app", german()});
     },
     "market=DE in German|idea=<data name=\"app_idea\">\nnotes app\n</data>|tag_max=30|"
     "tag_label=subtitle|min=15|max=25"},
    {"NicheOnGooglePlay",
     [](auto& pack) {
       // An English market uses the keywords.market.english template, so no language is needed for
       // "US in English".
       prompt::MarketContext us;
       us.country = "us";
       us.english = true;
       return niche_brainstorm_request(pack, context_for(Store::Google), {"x", us});
     },
     "market=US in English|idea=<data name=\"app_idea\">\nx\n</data>|tag_max=80|"
     "tag_label=short description|min=15|max=25"},
    {"Scout",
     [](auto& pack) {
       ScoutInput input;
       input.locale = "en-US";
       input.country = "us";
       // The absent difficulty renders as "?" in the measured line.
       input.measured.push_back({"rain", 40, std::nullopt, 7, 3});
       // Asking for 40 renders max=15.
       input.count = 40;
       return scout_request(pack, context_for(Store::Google), input);
     },
     "locale=en-US|country=US|listing=<data name=\"current_listing\">\nTitle (0/30 chars): \n"
     "Short description (0/80 chars):\n</data>|measured=<data name=\"measured_phrases\">\n"
     "- rain | volume 40 | difficulty ?, popularity 7 | rank 3\n</data>|max=15"},
    {"Compose",
     [](auto& pack) {
       ComposeInput input;
       input.locale = "de-DE";
       input.country = "de";
       input.brand = {"Acme", "Acme Pro"};
       // A count of 0 renders wanted=3, and the two brand names are joined with ", ".
       input.count = 0;
       return compose_request(pack, context_for(Store::Apple), input);
     },
     "locale=de-DE|country=DE|listing=<data name=\"current_listing\">\nApp name (0/30 chars): \n"
     "Subtitle (0/30 chars): \nKeyword field (0/100 chars):\n</data>|metrics=<data "
     "name=\"phrase_metrics\">\n(none)\n</data>|brand=Acme, Acme Pro|wanted=3|"
     "fields=title, subtitle, keywords"},
    {"LocalizeKeywordsSkipsEnglishMarkets",
     [](auto& pack) {
       prompt::MarketContext us;
       us.country = "us";
       us.english = true;
       // The English US market is left out of the markets list; only "- DE:German" remains.
       return localize_keywords_request(pack, context_for(Store::Apple),
                                        {{"photo editor", "collage"}, {german(), us}});
     },
     "keywords=<data name=\"keywords\">\n- photo editor\n- collage\n</data>|markets=- DE:German"},
    {"LocalizeWrite",
     [](auto& pack) {
       LocalizeWriteRequest request;
       request.source_locale = "en-US";
       request.target_locale = "de-DE";
       request.market = german();
       request.main = notes_listing();
       // Each winner renders as "source → target", and the unset brand renders as "(none)".
       request.winners = {{"photo editor", "fotobearbeitung"},
                          {"collage maker", "collage erstellen"}};
       return localize_write_request(pack, context_for(Store::Google), request);
     },
     "source_locale=en-US|main=<data name=\"main_listing\">\nTitle (5/30 chars): Notes\n"
     "Short description (0/80 chars):\n</data>|target_locale=de-DE|market=DE:German|"
     "winners=<data name=\"winners\">\n- photo editor \u2192 fotobearbeitung\n- collage maker "
     "\u2192 collage erstellen\n</data>|brand=(none)"},
    {"CandidatesWithAMissingHint",
     [](auto& pack) {
       LocalizeCandidatesRequest request;
       request.core_phrases = {"photo editor"};
       request.source_locale = "en-US";
       request.target_locale = "de-DE";
       request.market = german();
       // The echo pack has only the ".english" hint, so the German market renders an empty hint.
       return locale_candidates_request(pack, context_for(Store::Apple), request);
     },
     "source_locale=en-US|target_locale=de-DE|market=DE:German|phrases=<data "
     "name=\"core_phrases\">\n- photo editor\n</data>|hint="},
    {"CreativeBoth",
     [](auto& pack) {
       CreativeRequest request;
       request.wants = {2, true};
       request.locale = "en-GB";
       request.country = "gb";
       request.listing = " L ";
       request.directions = " calm ";
       // The limits are {8, 30, 50, 80, 500}. Captions use 30 and the Google event rule uses
       // 50/80/500, with the two rules joined by a newline. The listing and directions come out
       // trimmed.
       return creative_request(pack, context_for(Store::Google), request, {8, 30, 50, 80, 500});
     },
     "locale=en-GB|country=GB|listing=<data name=\"listing\">\nL\n</data>|targets=<data "
     "name=\"target_phrases\">\n(none)\n</data>|rules=2 captions of 30\ngoogle event "
     "50/80/500|directions=Dir[<data name=\"directions\">\ncalm\n</data>]"},
    {"CreativeBlankDirections",
     [](auto& pack) {
       CreativeRequest request;
       request.wants = {0, true};
       request.directions = "  ";
       // All-blank directions leave {directions} empty without the Dir[] wrapper. With zero
       // captions, only the Apple event rule renders.
       return creative_request(pack, context_for(Store::Apple), request, {8, 30, 50, 80, 500});
     },
     "locale=|country=|listing=<data name=\"listing\">\n\n</data>|targets=<data "
     "name=\"target_phrases\">\n(none)\n</data>|rules=apple event 50/80/500|directions="},
};

class TaskPromptCases : public ::testing::TestWithParam<PromptCase> {};

TEST_P(TaskPromptCases, RendersEveryVariable) {
  EXPECT_EQ(GetParam().build(echo_pack()).prompt, GetParam().prompt);
}

// The shipped templates get every variable they name: nothing that looks
// like a placeholder is left in the texts sent.
TEST_P(TaskPromptCases, ShippedTemplatesAreFullyRendered) {
  // The same build closures run against the shipped pack, so each task is checked with real
  // templates too.
  const TaskRequest request = GetParam().build(*prompt::shipped_prompt_pack());
  EXPECT_FALSE(ai::testing::has_placeholder(request.prompt)) << request.prompt;
  EXPECT_FALSE(ai::testing::has_placeholder(request.system)) << request.system;
  EXPECT_FALSE(request.prompt.empty());
}

// The case name becomes the parameter's test name, so each case is reported by name.
INSTANTIATE_TEST_SUITE_P(Tasks, TaskPromptCases, ::testing::ValuesIn(kPromptCases),
                         [](const auto& info) { return info.param.name; });

TEST(CreativeSchema, HoldsExactlyWhatIsAsked) {
  const CreativeLimits limits{8, 30, 50, 80, 500};
  const nlohmann::json captions = creative_output_schema({3, false}, limits);
  // Asking for 3 captions and no event requires captions and rationale, with exactly 3 captions.
  EXPECT_EQ(captions["required"], nlohmann::json({"captions", "rationale"}));
  EXPECT_EQ(captions["properties"]["captions"]["minItems"], 3);
  EXPECT_EQ(captions["properties"]["captions"]["maxItems"], 3);
  EXPECT_EQ(creative_output_schema({0, true}, limits)["required"],
            nlohmann::json({"event", "rationale"}));
  EXPECT_EQ(creative_output_schema({0, false}, limits)["required"], nlohmann::json({"rationale"}));
  // When nothing is asked for, the rules text is empty.
  EXPECT_EQ(render_creative_rules(echo_pack(), Store::Apple, {0, false}, limits), "");
}

TEST(CreativeAnswer, TrimsWhatWasAskedAndDropsTheRest) {
  const CreativeCopy answer{{" Calm nights "}, {" n ", " s ", " l "}, " why "};
  // A requested caption is trimmed, and the event that was not asked for becomes three empty
  // strings.
  EXPECT_EQ(trim_creative_answer(answer, {1, false}),
            (CreativeCopy{{"Calm nights"}, {"", "", ""}, "why"}));
  // Without captions asked for, the caption list is emptied, and the event fields and rationale
  // are trimmed.
  EXPECT_EQ(trim_creative_answer(answer, {0, true}), (CreativeCopy{{}, {"n", "s", "l"}, "why"}));
}

}  // namespace
}  // namespace ai::tasks
