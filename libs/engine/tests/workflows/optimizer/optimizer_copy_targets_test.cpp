/*
 * Tests two prompt helpers. copy_target_phrases picks the phrases copy should aim at: the caller's
 * targets if any, else the core phrases, else up to eight measured phrases ranked by popularity,
 * with volume breaking ties and input order kept on full ties. listing_context_lines prints the
 * short fields of the chosen option's listing, or the current listing's title when no option is
 * chosen.
 */
#include "engine/workflows/optimizer/copy_targets.h"
#include "engine/workflows/optimizer/listing_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

namespace engine::workflows::optimizer {
namespace {

using ai::prompt::PhraseMetric;
using Strings = std::vector<std::string>;

// Sets only phrase, popularity and volume, so every other PhraseMetric field keeps its default.
PhraseMetric metric(std::string phrase, std::optional<std::uint8_t> popularity,
                    std::optional<std::uint8_t> volume) {
  PhraseMetric m;
  m.phrase = std::move(phrase);
  m.volume = volume;
  m.popularity = popularity;
  return m;
}

TEST(CopyTargetPhrases, TheUsersThenTheCorePhrasesThenTheBestMeasured) {
  const std::vector<PhraseMetric> measured = {
      metric("none", std::nullopt, 90), metric("forty low", 40, 10), metric("forty high", 40, 20),
      metric("seventy", 70, std::nullopt)};
  const Strings targets = {"sleep"};
  const Strings core = {"budget planner"};

  EXPECT_EQ(copy_target_phrases(targets, core, measured), targets);
  EXPECT_EQ(copy_target_phrases({}, core, measured), core);
  // Trace: "seventy" leads on popularity 70. The two 40s tie, and volume 20 puts "forty high"
  // ahead of "forty low". "none" has no popularity, so it falls last despite volume 90.
  EXPECT_EQ(copy_target_phrases({}, {}, measured),
            (Strings{"seventy", "forty high", "forty low", "none"}));
  EXPECT_TRUE(copy_target_phrases({}, {}, {}).empty());
}

TEST(CopyTargetPhrases, AtMostEightMeasuredPhrasesStableOnTies) {
  std::vector<PhraseMetric> measured;
  for (int i = 0; i < 10; ++i) measured.push_back(metric(fmt::format("p{}", i), 50, 50));
  // All ten tie at 50/50 until p9 is raised to 60. p9 moves to the front, p0 to p6 fill the other
  // seven slots in input order, and p7 and p8 are dropped.
  measured[9].popularity = 60;
  EXPECT_EQ(copy_target_phrases({}, {}, measured),
            (Strings{"p9", "p0", "p1", "p2", "p3", "p4", "p5", "p6"}));
}

TEST(ListingContextLines, TheChosenListingsShortFieldsElseTheCurrentOnes) {
  OptimizerDoc doc = fresh_optimizer_doc(1, quor_core::Store::Google);
  doc.state.current.title = "Focus";
  doc.state.current.description = "never shown";
  // With no options, the current title is the only line; the description is never printed.
  EXPECT_EQ(listing_context_lines(doc), "title: Focus");

  ListingOption chosen;
  chosen.id = "opt-2";
  chosen.listing.promotional_text = "never shown";
  chosen.listing.short_description = "Timers";
  chosen.listing.subtitle = "Sleep sounds and white noise";
  chosen.listing.keywords = "";
  doc.state.options = {chosen};
  doc.state.chosen_option_id = "OPT-2";  // ids match exactly
  // A case-different id finds no option, so the output falls back to the current listing.
  EXPECT_EQ(listing_context_lines(doc), "title: Focus");
  doc.state.chosen_option_id = "opt-2";
  // Lines come as subtitle, keywords, short_description. A keywords value that is set but empty
  // still prints as "keywords: ". Promotional text is left out.
  EXPECT_EQ(listing_context_lines(doc),
            "subtitle: Sleep sounds and white noise\nkeywords: \nshort_description: Timers");
  // Once an option is chosen, an empty listing gives an empty string rather than the current
  // title.
  doc.state.options[0].listing = {};
  EXPECT_EQ(listing_context_lines(doc), "");
}

}  // namespace
}  // namespace engine::workflows::optimizer
