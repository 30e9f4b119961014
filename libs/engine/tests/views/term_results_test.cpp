/*
 * Exercises the two pure builders behind a term's detail. build_term_results turns a page of app
 * cards into at most fifty positioned results, each with title and subtitle match ranges in UTF-16
 * offsets, a relevance score and an own-app flag. term_competitor_rows ranks the other apps on a
 * page against the project's own position and weights them by search volume. Both take plain
 * values built by the card, page and listed_project helpers, so no engine or database is used.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/views/term_competitors.h"
#include "engine/views/term_results.h"
#include "libs/engine/tests/api_decl_json.h"

namespace engine::views {
namespace {

using quor_core::MatchField;
using quor_core::MatchRange;

// A card with only id, name and an optional subtitle set; every other field keeps its default.
quor_core::AppSummary card(std::string id, std::string name,
                           std::optional<std::string> subtitle = std::nullopt) {
  quor_core::AppSummary app;
  app.id = std::move(id);
  app.name = std::move(name);
  app.subtitle = std::move(subtitle);
  return app;
}

TEST(TermResults, HighlightsInUtf16UnitsTitleFirst) {
  struct Case {
    std::string phrase;
    quor_core::AppSummary app;
    std::vector<MatchRange> matches;
  };
  // Ranges are [start, end) in UTF-16 units. A plural phrase word still marks "Photo", and "cafe"
  // marks "Café". Each emoji counts two units: in "🙂 Cafe" the word starts after 2 + 1 units, at
  // 3, and in "🙂🙂 cafe" after 4 + 1, at 5. "𠀋" is also two units, so 写真 starts at 2.
  const std::vector<Case> cases = {
      {"photo editor",
       card("1", "Photo Editor Pro"),
       {{MatchField::Title, 0, 5}, {MatchField::Title, 6, 12}}},
      {"photo editor",
       card("1", "Editor photo editor"),
       {{MatchField::Title, 0, 6}, {MatchField::Title, 7, 12}, {MatchField::Title, 13, 19}}},
      {"photos", card("1", "Photo"), {{MatchField::Title, 0, 5}}},
      {"cafe", card("1", "Café"), {{MatchField::Title, 0, 4}}},
      // An emoji is one character but two UTF-16 units.
      {"cafe",
       card("1", "🙂 Cafe", "🙂🙂 cafe"),
       {{MatchField::Title, 3, 7}, {MatchField::Subtitle, 5, 9}}},
      {"photo",
       card("1", "Photo 🙂 Photo"),
       {{MatchField::Title, 0, 5}, {MatchField::Title, 9, 14}}},
      // Unspaced script: every occurrence, overlapping ones merged.
      {"ああ", card("1", "あああ"), {{MatchField::Title, 0, 3}}},
      {"写真", card("1", "𠀋写真加工"), {{MatchField::Title, 2, 4}}},
      {"photo", card("1", "Camera"), {}},
  };
  // Each case runs with no own app id and no generic words, so only the match ranges vary.
  for (const Case& c : cases) {
    const std::vector<quor_core::AppSummary> top = {c.app};
    const auto results = build_term_results(c.phrase, std::nullopt, top, {});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].matches, c.matches) << c.phrase << " / " << c.app.name;
  }
}

TEST(TermResults, FiftyPositionsRelevanceAndTheOwnApp) {
  std::vector<quor_core::AppSummary> top;
  top.push_back(card("a", "Photo Editor"));
  top.push_back(card("me", "Editor for Photo"));
  // Cards 3 to 120 are non-matching Camera apps; the result stops at fifty, numbered 1 to 50.
  for (int i = 2; i < 120; ++i) top.push_back(card(std::to_string(i), "Camera"));
  const auto results = build_term_results("photo editor", "me", top, {});
  ASSERT_EQ(results.size(), 50u);
  EXPECT_EQ(results.front().position, 1u);
  EXPECT_EQ(results.back().position, 50u);
  // The title with the phrase in order scores 1.0, "Editor for Photo" scores 0.5 and Camera scores
  // 0.
  EXPECT_EQ(results[0].relevance, 1.0f);
  EXPECT_EQ(results[1].relevance, 0.5f);
  EXPECT_EQ(results[2].relevance, 0.0f);
  EXPECT_FALSE(results[0].is_mine);
  EXPECT_TRUE(results[1].is_mine);
  // Without a store app nothing is the project's own, not even an empty id.
  top[0].id = "";
  EXPECT_FALSE(build_term_results("photo", std::nullopt, top, {})[0].is_mine);
  // A card with only a generic word of the phrase in its name is no match.
  const std::vector<quor_core::AppSummary> lab = {card("x", "Photo Lab", "Best Editor")};
  const quor_core::GenericWords photo(std::vector<std::string>{"photo"});
  EXPECT_EQ(build_term_results("photo editor", std::nullopt, lab, {})[0].relevance, 0.5f);
  EXPECT_EQ(build_term_results("photo editor", std::nullopt, lab, photo)[0].relevance, 0.0f);

  // The own result's JSON shows relevance 0.5 and, as its first range, the title's "Editor" from 0
  // to 6.
  const nlohmann::json json = to_value(results[1]);
  EXPECT_TRUE(api::matches_declaration("TermResult", json));
  EXPECT_TRUE(api::matches_declaration("MatchRange", json["matches"][0]));
  EXPECT_EQ(json["relevance"], 0.5);
  EXPECT_EQ(json["isMine"], true);
  EXPECT_EQ(json["matches"][0], nlohmann::json::parse(R"({"field":"title","start":0,"end":6})"));
}

// Each top id becomes a card named "App <id>"; result_ids is kept apart and is where the project's
// own rank is looked up; volume stays unset unless passed.
storage::repos::SerpSnapshot page(std::vector<std::string> top_ids,
                                  std::vector<std::string> result_ids,
                                  std::optional<std::uint8_t> volume = std::nullopt) {
  storage::repos::SerpSnapshot s;
  for (const std::string& id : top_ids) s.top.push_back(card(id, "App " + id));
  s.result_ids = std::move(result_ids);
  s.volume = volume;
  return s;
}

// With with_app false the project has no store app id, the case in which every competitor is Top.
storage::repos::Project listed_project(bool with_app = true) {
  storage::repos::Project p;
  if (with_app) p.store_app_id = "me";
  return p;
}

TEST(TermCompetitors, RelationsAroundTheProjectsPosition) {
  // me is third, so a and b are LosingTo and the later apps AheadOf; only the first ten entries
  // are used, so k is dropped. The expected scores fit (11 − position) × volume: d at position 4
  // gives 7 × 40.
  const std::vector<std::string> ids = {"a", "b", "me", "d", "e", "f", "g", "h", "i", "j", "k"};
  const auto rows = term_competitor_rows(listed_project(), false, page(ids, ids, 40));
  ASSERT_EQ(rows.size(), 9u);  // ten entries, the own one left out
  EXPECT_EQ(rows[0].relation, CompetitorRelation::LosingTo);
  EXPECT_EQ(rows[1].relation, CompetitorRelation::LosingTo);
  EXPECT_EQ(rows[1].ahead_count, 1u);
  EXPECT_EQ(rows[2].app.id, "d");
  EXPECT_EQ(rows[2].relation, CompetitorRelation::AheadOf);
  EXPECT_EQ(rows[2].behind_count, 1u);
  EXPECT_EQ(rows[2].avg_rank, 4);
  EXPECT_EQ(rows[2].score, 7 * 40);
  EXPECT_EQ(rows.back().app.id, "j");

  // Not in the result list: everyone is ahead.
  for (const CompetitorRow& row :
       term_competitor_rows(listed_project(), false, page({"a", "b"}, {}))) {
    EXPECT_EQ(row.relation, CompetitorRelation::LosingTo);
    EXPECT_EQ(row.ahead_count, 1u);
  }
  for (const CompetitorRow& row :
       term_competitor_rows(listed_project(false), false, page({"a", "me"}, {"a", "me"}))) {
    EXPECT_EQ(row.relation, CompetitorRelation::Top);
    EXPECT_EQ(row.ahead_count, 1u);
  }
}

TEST(TermCompetitors, RepeatsAndWeights) {
  // A repeat keeps its position: "b" is third.
  const auto rows = term_competitor_rows(listed_project(false), true, page({"a", "a", "b"}, {}, 0));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].app.id, "b");
  EXPECT_EQ(rows[1].avg_rank, 3);
  EXPECT_EQ(rows[0].score, 10 * 2);  // volume 0 weighs 1, doubled for a listing keyword
  // The same first position with volume unset and no listing flag scores 10, so an unset volume
  // also weighs 1.
  EXPECT_EQ(term_competitor_rows(listed_project(false), false, page({"a"}, {}))[0].score, 10);
}

}  // namespace
}  // namespace engine::views
