/*
 * Tests for ranking competitor apps in a market from the project's latest result pages, for
 * splitting them per country, and for their JSON. page() builds a ProjectPage whose result cards
 * follow the given ids and whose own rank is found at "me". ListingFlags maps a keyword id to
 * whether it is a listing phrase. The tests pin how an app's relation is split around the
 * project's rank and how phrases are weighted. They also check that repeated apps and phrases
 * count once, and how ties are ordered and rows capped at 15. Country grouping and one-decimal
 * JSON rounding are covered too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/views/competitors.h"
#include "libs/engine/tests/api_decl_json.h"
#include "storage/repos/snapshots.h"

namespace engine::views {
namespace {

using storage::repos::ProjectPage;

// rating_count defaults to 0 so that equal scores fall through to the id order; the tie test
// raises it for one card.
quor_core::AppSummary app(std::string id, std::uint64_t ratings = 0) {
  quor_core::AppSummary a;
  a.id = std::move(id);
  a.name = "App " + a.id;
  a.rating_count = ratings;
  return a;
}

// A page whose first results are `ids` in order, with the project's app "me"
// at `me_at` (1-based) when given, else where `ids` holds it.
ProjectPage page(std::int64_t keyword_id, std::string phrase, std::vector<std::string> ids,
                 std::optional<std::uint8_t> volume = std::nullopt, std::string country = "us",
                 std::optional<std::uint32_t> me_at = std::nullopt) {
  ProjectPage p;
  p.keyword_id = keyword_id;
  p.country = country;
  p.phrase = std::move(phrase);
  p.volume = volume;
  for (const std::string& id : ids) {
    p.top.push_back(std::make_shared<const quor_core::AppSummary>(app(id)));
  }
  // The rank is set even for projects without an app; the brainstorm test expects
  // market_competitors to ignore it then.
  p.app_rank = me_at ? me_at : storage::repos::own_rank("me", ids);
  return p;
}

// Without store_app_id the project has no rank to compare against, so every competitor comes out
// as Top.
storage::repos::Project project(bool with_app = true) {
  storage::repos::Project p;
  if (with_app) p.store_app_id = "me";
  p.main_country = "us";
  return p;
}

// Keeps the order of rows, so comparisons also check the order within one relation.
std::vector<std::string> ids_of(const std::vector<CompetitorRow>& rows, CompetitorRelation r) {
  std::vector<std::string> ids;
  for (const CompetitorRow& row : rows) {
    if (row.relation == r) ids.push_back(row.app.id);
  }
  return ids;
}

// One app can appear in several rows with different relations ("a" is both LosingTo and Top), so
// both keys are needed.
const CompetitorRow* find(const std::vector<CompetitorRow>& rows, std::string_view id,
                          CompetitorRelation r) {
  for (const CompetitorRow& row : rows) {
    if (row.app.id == id && row.relation == r) return &row;
  }
  return nullptr;
}

// Keywords 1 to 3 as idea phrases, giving the unboosted weight.
const ListingFlags kIdeas = {{1, false}, {2, false}, {3, false}};

TEST(MarketCompetitors, RelationsAroundTheProjectsRank) {
  // The app third in both phrases; "x" on one phrase only.
  const std::vector<std::string> first = {"a", "b", "me", "c", "d"};
  // Apps above "me" on a page are losing_to, apps below are ahead_of, and each also appears as
  // top. "c" and "x" sit on one phrase only and are not listed, so an app needs two shared
  // phrases.
  const std::vector<std::string> second = {"b", "a", "me", "d", "x"};
  const LatestPages pages({page(1, "alpha", first, 40), page(2, "beta", second, 40)});
  const auto rows = market_competitors(project(), "us", kIdeas, pages);
  EXPECT_EQ(ids_of(rows, CompetitorRelation::LosingTo), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ids_of(rows, CompetitorRelation::AheadOf), (std::vector<std::string>{"d"}));
  // "a" and "b" tie at 760 with equal ratings, so the smaller id leads. "d" scores (6 + 7) × 40 =
  // 520 from positions 5 and 4.
  EXPECT_EQ(ids_of(rows, CompetitorRelation::Top), (std::vector<std::string>{"a", "b", "d"}));
  // Relation order: losing_to rows, then ahead_of, then top.
  EXPECT_EQ(rows.front().relation, CompetitorRelation::LosingTo);
  EXPECT_EQ(rows.back().relation, CompetitorRelation::Top);

  // a: positions 1 and 2, weight 40: (10 + 9) × 40.
  const CompetitorRow* a = find(rows, "a", CompetitorRelation::LosingTo);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->score, 760);
  EXPECT_EQ(a->avg_rank, 1.5);
  EXPECT_EQ(a->shared_phrases, 2u);
  EXPECT_EQ(a->ahead_count, 2u);
  EXPECT_EQ(a->behind_count, 0u);
  // ahead_count and behind_count count phrases where the app is above or below "me"; "d" is below
  // on both.
  const CompetitorRow* d = find(rows, "d", CompetitorRelation::Top);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ahead_count, 0u);
  EXPECT_EQ(d->behind_count, 2u);
}

TEST(MarketCompetitors, UnrankedOrNoAppMeansEveryoneIsAhead) {
  // The app 25th: outside the first ten but in the result ids.
  const LatestPages ranked_low(
      {page(1, "alpha", {"a", "b"}, 40, "us", 25), page(2, "beta", {"a", "b"}, 40, "us", 25)});
  // With "me" at 25, no listed app is behind it, so nothing is ahead_of.
  const auto rows = market_competitors(project(), "us", kIdeas, ranked_low);
  EXPECT_EQ(ids_of(rows, CompetitorRelation::LosingTo), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(ids_of(rows, CompetitorRelation::AheadOf).empty());

  // A project without an app reads no rank on its pages.
  const LatestPages unranked({page(1, "alpha", {"a", "b"}, 40), page(2, "beta", {"a", "b"}, 40)});
  const auto brainstorm = market_competitors(project(false), "us", kIdeas, unranked);
  ASSERT_EQ(brainstorm.size(), 2u);
  for (const CompetitorRow& row : brainstorm) {
    EXPECT_EQ(row.relation, CompetitorRelation::Top);
    EXPECT_EQ(row.ahead_count, row.shared_phrases);
    EXPECT_EQ(row.behind_count, 0u);
  }
}

// A phrase's weight multiplies the 10 points of first place, and each app is first in two phrases.
// No volume gives 100 = 2 × 10 × 5, as does volume 3. Volume 40 gives 800 = 2 × 10 × 40, and a
// listing phrase doubles that to 1600.
TEST(MarketCompetitors, PhraseWeights) {
  struct Case {
    std::optional<std::uint8_t> volume;
    bool listing;
    double score;  // of the app first in both phrases
  };
  const std::vector<Case> cases = {
      {std::nullopt, false, 100}, {3, false, 100}, {40, false, 800}, {40, true, 1600}};
  for (const Case& c : cases) {
    const LatestPages pages({page(1, "alpha", {"a"}, c.volume), page(2, "beta", {"a"}, c.volume)});
    const ListingFlags flags = {{1, c.listing}, {2, c.listing}};
    const auto rows = market_competitors(project(false), "us", flags, pages);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, c.score) << c.volume.value_or(0) << " " << c.listing;
  }
}

TEST(MarketCompetitors, RepeatsCountOnce) {
  // "a" twice in one page counts at its first position; the second entry
  // still takes position 2, so "b" is third. Keywords 1 and 2 share a phrase,
  // which counts once and is a listing phrase through keyword 2.
  const LatestPages pages({page(1, "alpha", {"a", "a", "b"}), page(2, "alpha", {"z", "z", "z"}),
                           page(3, "beta", {"a", "c", "b"})});
  const ListingFlags flags = {{1, false}, {2, true}, {3, false}};
  const auto rows = market_competitors(project(false), "us", flags, pages);
  const CompetitorRow* a = find(rows, "a", CompetitorRelation::Top);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->avg_rank, 1);
  // "alpha" weighs 10 (no volume, doubled as a listing phrase) and "beta" 5, with 10 points each
  // for first place.
  EXPECT_EQ(a->score, 10 * 10 + 10 * 5);
  const CompetitorRow* b = find(rows, "b", CompetitorRelation::Top);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->avg_rank, 3);
  // "z" only fills keyword 2's page for "alpha", which is not read again after keyword 1's.
  EXPECT_EQ(find(rows, "z", CompetitorRelation::Top), nullptr);
}

// Odd phrases suffix every id with "b", so each group's ten apps share ten phrases and score
// alike.
TEST(MarketCompetitors, OrderTiesAndCap) {
  std::vector<std::string> ids;
  for (int i = 0; i < 10; ++i) ids.push_back("app" + std::to_string(i));
  std::vector<ProjectPage> list;
  // Twenty phrases in two groups with different apps: twenty candidates.
  for (int p = 0; p < 20; ++p) {
    std::vector<std::string> group = ids;
    if (p % 2) {
      for (std::string& id : group) id += "b";
    }
    list.push_back(page(1 + p, "phrase " + std::to_string(p), group));
  }
  ListingFlags flags;
  for (int p = 0; p < 20; ++p) flags[1 + p] = false;
  const auto capped = market_competitors(project(false), "us", flags, LatestPages(list));
  // The twenty candidates are cut to 15 rows.
  EXPECT_EQ(capped.size(), 15u);

  // Equal scores: more ratings first, then the smaller id.
  ProjectPage one = page(1, "alpha", {"c", "b"});
  // "c" and "b" swap positions 1 and 2, so their scores are equal.
  ProjectPage two = page(2, "beta", {"b", "c"});
  // c's card: the first page that counts it.
  one.top[0] = std::make_shared<const quor_core::AppSummary>(app("c", 5));
  const auto by_ratings = market_competitors(project(false), "us", kIdeas, LatestPages({one, two}));
  EXPECT_EQ(ids_of(by_ratings, CompetitorRelation::Top), (std::vector<std::string>{"c", "b"}));
  const auto by_id =
      market_competitors(project(false), "us", kIdeas,
                         LatestPages({page(1, "alpha", {"c", "b"}), page(2, "beta", {"b", "c"})}));
  // Same pages without ratings: the tie goes to the smaller id.
  EXPECT_EQ(ids_of(by_id, CompetitorRelation::Top), (std::vector<std::string>{"b", "c"}));
}

// Each requested country gets an entry, even with no pages ("fr"). "us" has only "gamma", short of
// the two phrases a competitor needs.
TEST(CompetitorsByMarket, OneEntryPerCountryFromItsOwnPages) {
  const LatestPages pages({page(1, "alpha", {"a"}, 40, "de"), page(2, "beta", {"a"}, 40, "de"),
                           page(3, "gamma", {"a"}, 40, "us")});
  const std::vector<std::string> countries = {"us", "de", "fr"};
  const CompetitorsByMarket by_market =
      competitors_by_market(project(false), countries, kIdeas, pages);
  ASSERT_EQ(by_market.size(), 3u);
  EXPECT_EQ(by_market.at("de").size(), 1u);
  EXPECT_TRUE(by_market.at("us").empty());  // a single phrase
  EXPECT_TRUE(by_market.at("fr").empty());
  // Keywords outside the map do not count.
  EXPECT_TRUE(competitors_by_market(project(false), countries, {}, pages).at("de").empty());
}

TEST(CompetitorJson, MatchesTheDeclarationWithOneDecimal) {
  // avg_rank 2.25 and score 10.04 are given so that rounding to one decimal shows: 2.25 becomes
  // 2.3 and 10.04 becomes 10.0.
  CompetitorRow row{app("a", 12), CompetitorRelation::AheadOf, 1, 2, 2.25, 3, 10.04};
  const nlohmann::json json = to_value(row);
  EXPECT_TRUE(api::matches_declaration("CompetitorRow", json));
  EXPECT_EQ(json["avgRank"], 2.3);
  EXPECT_EQ(json["score"], 10.0);
  EXPECT_EQ(json["relation"], "ahead_of");
  row.avg_rank = std::nullopt;
  // A negative zero score must be written without its sign, and an absent avg_rank as null.
  row.score = -0.0;
  const nlohmann::json rows = competitor_rows_to_value(std::vector<CompetitorRow>{row});
  EXPECT_TRUE(api::matches_declaration("Array<CompetitorRow>", rows));
  EXPECT_TRUE(rows[0]["avgRank"].is_null());
  EXPECT_FALSE(std::signbit(rows[0]["score"].get<double>()));
}

}  // namespace
}  // namespace engine::views
