/*
 * Tests parse_app_store_search, which turns an App Store search response into the ordered result
 * ids of one bubble and a table of cards keyed by app id. The tests fix which bubble is read,
 * which id values survive, and how lockup entries become cards. They also require that any fault
 * fails the whole page with a Structure error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store-apple/search_page.h"

namespace store_apple {
namespace {

// One page covers most rules: a non-software bubble to pass over, ids of every JSON kind, a
// repeated id, and lockup entries whose id differs from their key or is absent.
constexpr std::string_view kPage = R"({
  "pageData": {"bubbles": [
    {"name": "editorial", "results": [{"id": "900"}]},
    {"name": "software", "results": [
      {"id": "100", "type": "software"}, {"id": 200}, {"id": ""}, {"id": null}, {"id": true},
      {"id": [1]}, {"id": {"x": 1}}, {"id": "100"}, {"id": "99"}]}]},
  "storePlatformData": {
    "lockup": {"results": {}},
    "native-search-lockup": {"results": {
      "100": {"id": "100", "name": "Hundred", "subtitle": "  Leading blanks",
              "artistName": "Dev", "url": "https://apps.apple.com/us/app/id100",
              "artwork": {"url": "https://is1.example/a/{w}x{h}{c}.{f}", "width": 1024},
              "genreNames": ["Health & Fitness", "Lifestyle"],
              "userRating": {"value": 4.5, "ratingCount": 321}, "kind": "iosSoftware"},
      "99": {"id": "42", "name": "Forty-two", "subtitle": "   ", "artwork": {},
             "genreNames": [], "userRating": null},
      "77": {"name": "Seventy-seven", "userRating": {"value": 3}},
      "300": {"id": "300"}}}}})";

TEST(SearchPage, ReadsTheSoftwareBubbleAndTheSearchLockups) {
  const auto page = parse_app_store_search(kPage);
  ASSERT_TRUE(page) << page.error().message();
  // Only string and number ids survive, so 200 becomes "200". The empty string, null, true, the
  // array and the object are dropped, and the repeated "100" stays in page order.
  EXPECT_EQ(page->result_ids, (std::vector<std::string>{"100", "200", "100", "99"}));
  // The "300" entry, which holds only an id, yields no card.
  ASSERT_EQ(page->cards.size(), 3u);

  quor_core::AppSummary hundred;
  hundred.store = quor_core::Store::Apple;
  hundred.id = "100";
  hundred.name = "Hundred";
  hundred.subtitle = "  Leading blanks";
  hundred.developer = "Dev";
  // The artwork template becomes 128x128bb.png whatever the stated width (1024). The subtitle
  // keeps its leading blanks, and the genre is the first of genreNames.
  hundred.icon_url = "https://is1.example/a/128x128bb.png";
  hundred.store_url = "https://apps.apple.com/us/app/id100";
  hundred.genre = "Health & Fitness";
  hundred.rating = 4.5f;
  hundred.rating_count = 321;
  EXPECT_EQ(page->cards.at("100"), hundred);

  const auto& forty_two = page->cards.at("42");  // its own id, not the table key
  EXPECT_EQ(forty_two.name, "Forty-two");
  // A blank-only subtitle, an empty artwork object, an empty genre list and a null userRating each
  // leave their field empty, and a missing count reads as 0.
  EXPECT_EQ(forty_two.subtitle, std::nullopt);
  EXPECT_EQ(forty_two.icon_url, std::nullopt);
  EXPECT_EQ(forty_two.genre, std::nullopt);
  EXPECT_EQ(forty_two.rating, std::nullopt);
  EXPECT_EQ(forty_two.rating_count, 0u);

  const auto& seventy_seven = page->cards.at("77");  // no id: the key
  // The integer rating 3 reads as 3.0f even without a ratingCount.
  EXPECT_EQ(seventy_seven.rating, 3.0f);
  EXPECT_EQ(seventy_seven.rating_count, 0u);
}

// Without a bubble named software, the first bubble is read, so "6" in the second bubble never
// appears.
TEST(SearchPage, ChoosesTheFirstBubbleWithoutASoftwareOne) {
  const auto page = parse_app_store_search(
      R"({"pageData": {"bubbles": [{"name": "apps", "results": [{"id": 5}, {"id": 1.5}]},)"
      R"( {"results": [{"id": "6"}]}]}, "storePlatformData": null})");
  ASSERT_TRUE(page) << page.error().message();
  // Number ids keep their written form, so 1.5 gives "1.5". A null storePlatformData means no
  // cards.
  EXPECT_EQ(page->result_ids, (std::vector<std::string>{"5", "1.5"}));
  EXPECT_TRUE(page->cards.empty());

  // No bubbles, or a bubble without results, is not an error and simply gives no ids.
  for (std::string_view body : {R"({"pageData": {}})", R"({"pageData": {"bubbles": [{}]}})"}) {
    const auto empty = parse_app_store_search(body);
    ASSERT_TRUE(empty) << empty.error().message();
    EXPECT_TRUE(empty->result_ids.empty());
  }
}

// A repeated lockup key replaces the earlier entry whole. Id "41" leaves no card, and the later
// entry, lacking an id, is filed under "1".
TEST(SearchPage, RepeatedLockupKeysKeepTheLaterOne) {
  const auto page = parse_app_store_search(
      R"({"pageData": {}, "storePlatformData": {"native-search-lockup": {"results": {)"
      R"("1": {"id": "41", "name": "first"}, "1": {"name": "second"}}}}})");
  ASSERT_TRUE(page) << page.error().message();
  ASSERT_EQ(page->cards.size(), 1u);
  EXPECT_EQ(page->cards.at("1").name, "second");
}

// Every proper prefix of kPage, the empty one included, must fail as Structure rather than yield a
// partial page.
TEST(SearchPage, EveryTruncationFailsCleanly) {
  for (std::size_t length = 0; length < kPage.size(); ++length) {
    const auto page = parse_app_store_search(kPage.substr(0, length));
    ASSERT_FALSE(page) << length;
    EXPECT_TRUE(std::holds_alternative<AppleStoreError::Structure>(page.error().kind));
  }
}

TEST(SearchPage, FaultsFailTheWholePage) {
  // A null pageData counts as missing, yet a null bubbles, genreNames or results fails on type,
  // and results does so even under a key other than the lockup tables. A repeated top-level field
  // fails, though repeated lockup keys do not.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"pageData": null})", "missing pageData"},
      {R"({"storePlatformData": {}})", "missing pageData"},
      {R"({"pageData": {"bubbles": [{"results": [{"name": "x"}]}]}})",
       "missing field `id` at line 1 column 52"},
      {R"({"pageData": {"bubbles": null}})",
       "invalid type: null, expected a sequence at line 1 column 29"},
      {R"({"pageData": {}, "pageData": {}})", "duplicate field `pageData` at line 1 column 27"},
      {R"({"pageData": {}, "storePlatformData": {"native-search-lockup": {"results": )"
       R"({"1": {"name": "a", "genreNames": null}}}}})",
       "invalid type: null, expected a sequence at line 1 column 113"},
      {R"({"pageData": {}, "storePlatformData": {"native-search-lockup": {"results": )"
       R"({"1": {"name": "a", "userRating": {"ratingCount": -1}}}}}})",
       "invalid value: integer `-1`, expected u64 at line 1 column 127"},
      {R"({"pageData": {}, "storePlatformData": {"other": {"results": null}}})",
       "invalid type: null, expected a map at line 1 column 64"},
      {R"({"pageData": {}} {"pageData": {}})", "trailing characters at line 1 column 18"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& [body, message] : cases) {
    const auto page = parse_app_store_search(body);
    ASSERT_FALSE(page) << body;
    EXPECT_EQ(page.error().message(),
              "App Store response structure changed (mzstore search): " + message);
  }
}

}  // namespace
}  // namespace store_apple
