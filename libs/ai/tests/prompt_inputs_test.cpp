/*
 * Tests the helpers that turn listing fields, market settings and keyword metrics into prompt
 * text, and the check that flags problems in a phrase list. Each test compares the exact string or
 * message list a helper returns.
 */
#include "ai/prompt/inputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ai::prompt {
namespace {

// Apple shows name, subtitle and keyword field even when they are empty, and the description set
// here appears nowhere in the Apple lines.
TEST(PromptInputs, ListingFieldsPerStore) {
  quor_core::Listing listing;
  listing.title = "Notes";
  listing.description = "not shown";
  const auto texts = ListingFieldTexts::from_listing(listing);
  EXPECT_EQ(format_listing_fields(texts, quor_core::Store::Apple),
            "App name (5/30 chars): Notes\nSubtitle (0/30 chars): \nKeyword field (0/100 chars): ");
  // Counts are in characters: the five accented letters take ten bytes but report 5/30.
  EXPECT_EQ(format_listing_fields({"éàüöç", "", "", "Jot it"}, quor_core::Store::Google),
            "Title (5/30 chars): éàüöç\nShort description (6/80 chars): Jot it");
}

// The English flag picks between the two market templates; the country is upper-cased and the
// language is passed as written.
TEST(PromptInputs, MarketLineFollowsTheEnglishFlag) {
  const PromptPack pack({{"keywords.market.english", "EN {country}"},
                         {"keywords.market.local", "LOCAL {country} {language}"}});
  EXPECT_EQ(render_market_context(pack, {"us", "en", true}), "EN US");
  EXPECT_EQ(render_market_context(pack, {"us", "es", false}), "LOCAL US es");
}

TEST(PromptInputs, KeywordLines) {
  // Unknown values print as "?" and a missing rank as "unranked"; popularity is joined to the
  // difficulty part.
  const std::vector<PhraseMetric> metrics = {
      {"notes", std::nullopt, std::nullopt, std::nullopt, std::nullopt}, {"to do", 40, 7, 255, 3}};
  EXPECT_EQ(format_keyword_lines(metrics),
            "- notes | volume ? | difficulty ? | rank unranked\n"
            "- to do | volume 40 | difficulty 7, popularity 255 | rank 3");
  EXPECT_EQ(format_keyword_lines({}), "(none)");
}

TEST(PromptInputs, PhraseListProblemsInOrder) {
  // Phrases compare after case folding, trimming and collapsing whitespace runs, so all three
  // non-empty entries match. Each repeat after the first gets its own message in list order, and
  // the empty entry is reported where it stands.
  const std::vector<std::string> phrases = {"Photo Editor", "photo  editor", "", " PHOTO\teditor"};
  EXPECT_EQ(check_phrase_list(phrases),
            (std::vector<std::string>{"phrases: \"photo editor\" appears more than once",
                                      "phrases: empty phrase",
                                      "phrases: \"photo editor\" appears more than once"}));
}

}  // namespace
}  // namespace ai::prompt
