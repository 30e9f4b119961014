/*
 * Tests the Play page parsers (parse_play_details_page, parse_app_card and parse_play_search_page)
 * on pages built by play_pages. full_app fills every field with text that needs trimming, tag
 * stripping or entity decoding, so the expectations show how fields are normalised. A table of raw
 * count values traces the number rules for installs and rating counts. The search tests cover
 * section order, invalid and repeated packages, sections of similar apps, naming a primary card
 * from its section, and choosing among blocks by their structure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "libs/store-google/tests/play_pages.h"
#include "quor-core/json/parse.h"
#include "store-google/app_card.h"
#include "store-google/details_page.h"
#include "store-google/search_page.h"

namespace store_google {
namespace {

using testing::App;
using testing::json;
using testing::Section;

App full_app() {
  // The padded name checks trimming; the HTML descriptions check tag stripping, &amp; decoding and
  // <br> becoming a newline.
  App app{"com.example.photo", "  Photo Editor  "};
  app.short_description = "Edit <b>photos</b> &amp; more";
  app.description = "Line one<br>Line two";
  app.developer = "Example Ltd";
  app.icon_url = "https://img.example/icon.png";
  app.genre = "Photography";
  app.rating = 4.25;
  app.rating_count = 1234;
  app.installs = 5'000'000;
  app.installs_text = "5,000,000+";
  return app;
}

std::vector<std::string> ids(const std::vector<quor_core::AppSummary>& cards) {
  std::vector<std::string> out;
  for (const auto& card : cards) out.push_back(card.id);
  return out;
}

TEST(ParsePlayDetailsPageTest, ReadsEveryField) {
  // The app array holds a package at [77][0], so the package passed in is not used here.
  auto details = parse_play_details_page(testing::details_page(full_app()), "asked.for");
  ASSERT_TRUE(details) << details.error().message();
  const quor_core::AppSummary& card = details->card;
  EXPECT_EQ(card.store, quor_core::Store::Google);
  EXPECT_EQ(card.id, "com.example.photo");
  EXPECT_EQ(card.name, "Photo Editor");
  // The subtitle and the short description are both read from the same HTML field.
  EXPECT_EQ(card.subtitle, "Edit photos & more");
  EXPECT_EQ(details->short_description, "Edit photos & more");
  EXPECT_EQ(details->description, "Line one\nLine two");
  EXPECT_EQ(card.developer, "Example Ltd");
  EXPECT_EQ(card.icon_url, "https://img.example/icon.png");
  // The store URL is built from the package id.
  EXPECT_EQ(card.store_url, "https://play.google.com/store/apps/details?id=com.example.photo");
  EXPECT_EQ(card.genre, "Photography");
  EXPECT_EQ(card.rating, 4.25f);
  EXPECT_EQ(card.rating_count, 1234u);
  EXPECT_EQ(card.installs, 5'000'000u);
}

TEST(ParsePlayDetailsPageTest, ReadsCountsByTheNumberRules) {
  struct Case {
    std::optional<json> installs, installs_text, rating_count;
    std::optional<std::uint64_t> want_installs;
    std::uint64_t want_rating_count;
  };
  // Row 1: installs -1 is rejected, so the text "1,000+" gives 1000, and 12.7 truncates to 12. Row
  // 2: a numeric 70 in the text slot gives 70, and -3 clamps to 0. Row 3: no installs at all gives
  // nullopt, and 1e30 clamps to UINT64_MAX. Row 4: -2.5 and "none" give nullopt, and a missing
  // count gives 0.
  const std::vector<Case> cases = {
      {-1, "1,000+", 12.7, 1000, 12},
      {{}, 70, -3, 70, 0},
      {{}, {}, 1e30, {}, UINT64_MAX},
      {-2.5, "none", {}, {}, 0},
  };
  for (const Case& c : cases) {
    App app{"com.a.b", "A"};
    app.installs = c.installs;
    app.installs_text = c.installs_text;
    app.rating_count = c.rating_count;
    auto details = parse_play_details_page(testing::details_page(app), "com.a.b");
    ASSERT_TRUE(details) << details.error().message();
    EXPECT_EQ(details->card.installs, c.want_installs);
    EXPECT_EQ(details->card.rating_count, c.want_rating_count);
  }
}

TEST(ParsePlayDetailsPageTest, FindsThePackageOrFallsBackToTheOneAskedFor) {
  json app = testing::app_array({"com.ignored", "Name"});
  // Nulling slot 77 removes the package, so the id falls back to the package passed in.
  testing::put(app, {77}, nullptr);
  auto details = parse_app_card(quor_core::json::parse(app.dump())->root(), "asked.for");
  EXPECT_EQ(details->card.id, "asked.for");
  // A details link at [41][0][2] supplies the package from its id parameter before any fallback.
  testing::put(app, {41, 0, 2}, "https://play.google.com/store/apps/details?id=com.linked.app");
  details = parse_app_card(quor_core::json::parse(app.dump())->root(), "asked.for");
  EXPECT_EQ(details->card.id, "com.linked.app");
}

TEST(ParsePlayDetailsPageTest, FailsOnConsentPagesAndMissingStructure) {
  EXPECT_EQ(parse_play_details_page(testing::consent_page(), "com.a.b").error().message(),
            "no AF_initDataCallback data blocks found in details page (consent/captcha page or "
            "markup change)");
  EXPECT_EQ(
      parse_play_details_page(
          testing::page_with_blocks({{"ds:5", json::array({json::array({1}), json::array({2})})}}),
          "com.a.b")
          .error()
          .message(),
      "no data block with the expected details structure");
  json untitled = testing::app_array({"com.a.b", "x"});
  // A title of only spaces counts as missing.
  testing::put(untitled, {0, 0}, "   ");
  EXPECT_EQ(
      parse_app_card(quor_core::json::parse(untitled.dump())->root(), "com.a.b").error().message(),
      "missing required field title in details data");
}

TEST(ParsePlaySearchPageTest, ReadsSectionsInOrderWithEachPackageOnce) {
  App primary = full_app();
  App list_a{"com.list.a", "List A"};
  list_a.developer = "Dev A";
  list_a.icon_url = "https://img.example/a.png";
  list_a.genre = "Tools";
  list_a.rating = 3.5;
  list_a.installs_text = "10,000+";
  // Expected: the primary card first, then list items in order. "com-bad" and "nodot" are invalid
  // packages, "com.no.name" has a blank name, "Primary again" repeats a package, and both sections
  // tagged "similar_apps…" are skipped. The section tagged just "similar" is kept, but its list_a
  // repeats and is dropped.
  const std::vector<Section> sections = {
      {primary,
       {list_a,
        {"com.list.b", "List B"},
        {"com-bad", "Hyphen"},
        {"nodot", "No dot"},
        {"com.no.name", " "},
        {"com.example.photo", "Primary again"}}},
      {{}, {{"com.similar.x", "Similar"}}, "similar_apps_of_x"},
      {{}, {{"com.similar.y", "Similar"}}, "similar_apps"},
      {{}, {list_a, {"com.list.c", "List C"}}, "similar"},
  };
  auto cards = parse_play_search_page(testing::search_page(sections));
  ASSERT_TRUE(cards) << cards.error().message();
  EXPECT_EQ(ids(*cards), (std::vector<std::string>{"com.example.photo", "com.list.a", "com.list.b",
                                                   "com.list.c"}));
  EXPECT_EQ((*cards)[0].subtitle, "Edit photos & more");
  // Only the primary card, read from a full app array, carries a subtitle and a rating count; list
  // items default to nullopt and 0.
  EXPECT_EQ((*cards)[0].rating_count, 1234u);
  const quor_core::AppSummary& a = (*cards)[1];
  EXPECT_EQ(a.name, "List A");
  EXPECT_EQ(a.developer, "Dev A");
  EXPECT_EQ(a.icon_url, "https://img.example/a.png");
  EXPECT_EQ(a.genre, "Tools");
  EXPECT_EQ(a.rating, 3.5f);
  // Taken from the installs text "10,000+", as list items have no number slot.
  EXPECT_EQ(a.installs, 10'000u);
  EXPECT_EQ(a.rating_count, 0u);
  EXPECT_EQ(a.subtitle, std::nullopt);
  EXPECT_EQ(a.store_url, "https://play.google.com/store/apps/details?id=com.list.a");
}

TEST(ParsePlaySearchPageTest, NamesThePrimaryCardFromItsSectionWhenTheAppDoesNot) {
  json data = testing::search_data({{App{"com.named.in.section", "Primary"}, {}}});
  // The path reaches the first section's app array ([23][16][2]) and nulls its package slot [77],
  // leaving only the section's own [23][16][3] entry to name it.
  testing::put(data, {0, 1, 0, 23, 16, 2, 77}, nullptr);
  auto cards = parse_play_search_page(testing::page_with_blocks({{"ds:4", data}}));
  ASSERT_TRUE(cards) << cards.error().message();
  EXPECT_EQ(ids(*cards), (std::vector<std::string>{"com.named.in.section"}));

  // Neither the section nor the app names a package: no primary card.
  testing::put(data, {0, 1, 0, 23, 16, 3}, nullptr);
  cards = parse_play_search_page(testing::page_with_blocks({{"ds:4", data}}));
  ASSERT_TRUE(cards) << cards.error().message();
  EXPECT_TRUE(cards->empty());
}

TEST(ParsePlaySearchPageTest, ChoosesTheBlockWithTheSearchStructure) {
  const json data = testing::search_data({{{}, {{"com.list.a", "A"}}}});
  json broken = data;
  // Adds a second section that is too short, which disqualifies ds:4, so the parser falls back to
  // ds:3 and ignores ds:9.
  testing::put(broken, {0, 1, 1}, json::array({1, 2, 3}));  // one section too short
  auto cards = parse_play_search_page(
      testing::page_with_blocks({{"ds:4", broken}, {"ds:3", data}, {"ds:9", json::array({1})}}));
  ASSERT_TRUE(cards) << cards.error().message();
  EXPECT_EQ(ids(*cards), (std::vector<std::string>{"com.list.a"}));
  EXPECT_EQ(parse_play_search_page(testing::page_with_blocks({{"ds:4", broken}})).error().message(),
            "no data block with the expected search structure");
}

}  // namespace
}  // namespace store_google
