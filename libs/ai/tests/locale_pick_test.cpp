/*
 * Tests how translated keyword candidates are scored and picked per core phrase. It covers
 * `score_locale_candidate`'s rank bands and the discount for a candidate equal to its core phrase,
 * `locale_phrases_to_measure`'s de-duplicated list, and `pick_locale_candidates`. That function
 * scores measured options, leaves unmeasured or partly measured ones unscored, picks the highest
 * score per set and collects winners.
 */
#include "ai/tasks/locale_pick.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ai::tasks {
namespace {

// Builds a metric whose fourth value is left empty.
prompt::PhraseMetric measured(std::string phrase, std::optional<std::uint8_t> volume,
                              std::optional<std::uint8_t> difficulty,
                              std::optional<std::uint32_t> rank) {
  return {std::move(phrase), volume, difficulty, std::nullopt, rank};
}

// With volume 50 and difficulty 40, ranks 5 and 10 score 52, rank 25 scores 44, and rank 31 or no
// rank scores 40. The same phrase without rank drops to 24.
TEST(LocaleCandidateScore, RankBandsAndTheSamePhraseDiscount) {
  struct Case {
    std::optional<std::uint32_t> rank;
    bool same;
    double score;
  };
  const Case cases[] = {{5, false, 52.0},  {10, false, 52.0},           {25, false, 44.0},
                        {31, false, 40.0}, {std::nullopt, false, 40.0}, {std::nullopt, true, 24.0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(score_locale_candidate(measured("x", 50, 40, c.rank), c.same), c.score)
        << c.rank.value_or(0) << " " << c.same;
}

TEST(LocaleCandidatePick, ScoresPicksAndKeepsUnmeasuredCandidates) {
  const std::vector<CandidateSet> sets = {
      {"photo editor", {"Photo Editor", "fotobearbeitung", "foto app"}},
      {"collage maker", {"collage", "fotobearbeitung"}},
      {"rain sounds", {"regen", "regengeräusche"}},
  };
  const std::vector<prompt::PhraseMetric> measurements = {
      measured("Photo Editor", 50, 40, std::nullopt),    // 40, but 24 as the core phrase
      measured("fotobearbeitung", 30, 0, std::nullopt),  // 30
      measured("foto app", 30, 0, std::nullopt),         // 30, later: not picked
      measured("collage", 20, std::nullopt, 4),          // no difficulty: no score
      measured("regen", std::nullopt, std::nullopt, std::nullopt),
  };

  // Phrases come in set order, each once ("fotobearbeitung" is in two sets), and unmeasured ones
  // are included.
  EXPECT_EQ(locale_phrases_to_measure(sets),
            (std::vector<std::string>{"Photo Editor", "fotobearbeitung", "foto app", "collage",
                                      "regen", "regengeräusche"}));

  // "Photo Editor" matches "photo editor" despite case and drops to 24, so "fotobearbeitung" at 30
  // wins. "foto app" ties at 30 but comes later, so the earlier option keeps the pick.
  const LocalePicks german = pick_locale_candidates(sets, measurements, false);
  ASSERT_EQ(german.candidates.size(), 3u);
  const auto& photo = german.candidates[0].options;
  EXPECT_EQ(photo[0].score, 24.0);
  EXPECT_FALSE(photo[0].picked);
  EXPECT_TRUE(photo[1].picked);
  EXPECT_FALSE(photo[2].picked);
  // A missing difficulty leaves the option unscored and unpicked even with volume and rank.
  EXPECT_EQ(german.candidates[1].options[0],
            (LocaleCandidate{"collage", 20, std::nullopt, 4, std::nullopt, false}));
  EXPECT_TRUE(german.candidates[1].options[1].picked);  // the same text scores in both sets
  // The third set has nothing measured, so it has no winner and the winners list holds only two
  // pairs.
  EXPECT_EQ(german.candidates[2].options[1],
            (LocaleCandidate{"regengeräusche", std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt, false}));
  EXPECT_EQ(german.winners,
            (std::vector<std::pair<std::string, std::string>>{
                {"photo editor", "fotobearbeitung"}, {"collage maker", "fotobearbeitung"}}));

  // In an English-search market the core phrase itself is not discounted.
  EXPECT_EQ(pick_locale_candidates(sets, measurements, true).winners.front().second,
            "Photo Editor");
  // No sets, no candidates, whatever the measurements.
  EXPECT_TRUE(pick_locale_candidates({}, measurements, false).candidates.empty());
}

}  // namespace
}  // namespace ai::tasks
