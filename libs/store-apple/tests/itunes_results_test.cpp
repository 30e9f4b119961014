/*
 * Checks how iTunes lookup and search JSON becomes app cards. The tests cover which items are
 * kept, how each field is mapped and what it falls back to, and how artwork addresses are
 * rewritten to a 128-pixel icon. Any JSON fault anywhere in the body fails the whole parse with a
 * structure error carrying the parser's message and position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store-apple/itunes_results.h"

namespace store_apple {
namespace {

std::vector<std::string> result_ids(const std::vector<quor_core::AppSummary>& apps) {
  std::vector<std::string> ids;
  for (const auto& app : apps) ids.push_back(app.id);
  return ids;
}

// The numeric id becomes a string and the developer comes from artistName. The icon comes from the
// 512 artwork, not the 100 one, and the store address loses its query. Price and screenshots are
// not carried.
TEST(ItunesResults, MapsAnAppItemOntoACard) {
  const auto apps = parse_itunes_results(R"({"resultCount": 1, "results": [{
      "wrapperType": "software", "kind": "software", "trackId": 284882215,
      "trackName": "Facebook", "artistName": "Meta", "sellerName": "Meta Platforms",
      "artworkUrl100": "https://is1.example/a/100x100bb.jpg",
      "artworkUrl512": "https://is1.example/b/512x512bb.jpg",
      "trackViewUrl": "https://apps.apple.com/us/app/facebook/id284882215?uo=4",
      "primaryGenreName": "Social Networking", "averageUserRating": 4.7,
      "userRatingCount": 1234, "screenshotUrls": ["x"], "price": 0}]})");
  ASSERT_TRUE(apps) << apps.error().message();
  quor_core::AppSummary expected;
  expected.store = quor_core::Store::Apple;
  expected.id = "284882215";
  expected.name = "Facebook";
  expected.developer = "Meta";
  expected.icon_url = "https://is1.example/b/128x128bb.jpg";
  expected.store_url = "https://apps.apple.com/us/app/facebook/id284882215";
  expected.genre = "Social Networking";
  expected.rating = 4.7f;
  expected.rating_count = 1234;
  EXPECT_EQ(*apps, std::vector{expected});
}

TEST(ItunesResults, KeepsOnlyAppItemsWithIdAndName) {
  // Item 1 is dropped because its wrapperType is artist, and item 5 because "Software" differs in
  // case. An ebook kind is dropped while mac-software is kept, and an item without wrapperType or
  // kind counts as an app. A missing trackId or trackName drops the item, but an empty name is
  // kept.
  const auto apps = parse_itunes_results(R"({"results": [
      {"wrapperType": "artist", "trackId": 1, "trackName": "a"},
      {"wrapperType": "software", "kind": "mac-software", "trackId": 2, "trackName": "b"},
      {"trackId": 3, "trackName": ""},
      {"kind": "ebook", "trackId": 4, "trackName": "d"},
      {"wrapperType": "Software", "trackId": 5, "trackName": "e"},
      {"trackName": "no id"},
      {"trackId": 7},
      {"trackId": 8, "trackName": "h"}]})");
  ASSERT_TRUE(apps) << apps.error().message();
  EXPECT_EQ(result_ids(*apps), (std::vector<std::string>{"2", "3", "8"}));
  EXPECT_EQ((*apps)[1].name, "");
}

TEST(ItunesResults, FallbacksAndAbsentValues) {
  // A null artistName falls back to sellerName, and a 60x60 artwork is rewritten too. An address
  // that is only a query becomes "". An integer rating reads as 4.0, and a missing rating count
  // reads as 0.
  const auto apps = parse_itunes_results(R"({"results": [
      {"trackId": 1, "trackName": "a", "artistName": null, "sellerName": "Seller",
       "artworkUrl100": "https://x/60x60bb.png", "trackViewUrl": "?only=query",
       "averageUserRating": 4},
      {"trackId": 2, "trackName": "b", "artworkUrl512": null}]})");
  ASSERT_TRUE(apps) << apps.error().message();
  const auto& first = (*apps)[0];
  EXPECT_EQ(first.developer, "Seller");
  EXPECT_EQ(first.icon_url, "https://x/128x128bb.png");
  EXPECT_EQ(first.store_url, "");
  EXPECT_EQ(first.rating, 4.0f);
  EXPECT_EQ(first.rating_count, 0u);
  // With no source at all, each optional field is nullopt, and a null artwork counts as absent.
  const auto& second = (*apps)[1];
  EXPECT_EQ(second.developer, std::nullopt);
  EXPECT_EQ(second.icon_url, std::nullopt);
  EXPECT_EQ(second.store_url, std::nullopt);
  EXPECT_EQ(second.rating, std::nullopt);
  EXPECT_EQ(second.subtitle, std::nullopt);
  EXPECT_EQ(second.installs, std::nullopt);
}

TEST(ItunesResults, IconAddressesShrinkTo128) {
  // Only a final path segment of digits, 'x', digits and "bb" is rewritten, and whatever follows,
  // such as ".v2.webp", is kept. A single number, a non-digit, the pattern in an earlier segment,
  // or no slash at all leaves the address unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://is1.example/p/512x512bb.jpg", "https://is1.example/p/128x128bb.jpg"},
      {"https://is1.example/p/100x100bb.png", "https://is1.example/p/128x128bb.png"},
      {"https://is1.example/p/1024x768bb.v2.webp", "https://is1.example/p/128x128bb.v2.webp"},
      {"https://is1.example/p/icon.png", "https://is1.example/p/icon.png"},
      {"https://is1.example/p/512bb.jpg", "https://is1.example/p/512bb.jpg"},
      {"https://is1.example/p/x512bb.jpg", "https://is1.example/p/x512bb.jpg"},
      {"https://is1.example/p/5a2x512bb.jpg", "https://is1.example/p/5a2x512bb.jpg"},
      {"https://is1.example/512x512bb.jpg/icon", "https://is1.example/512x512bb.jpg/icon"},
      {"512x512bb.jpg", "512x512bb.jpg"},
  };
  for (const auto& [artwork, icon] : cases) EXPECT_EQ(icon_url_from_artwork(artwork), icon);
}

TEST(ItunesResults, AnyJsonFaultFailsTheWholeBody) {
  // Parsing is strict. Non-HTML text, a missing results array, strings, fractions or negatives for
  // unsigned fields, duplicate keys and trailing text each fail the parse.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<html>error</html>", "expected value at line 1 column 1"},
      {R"({"resultCount": 0})", "missing field `results` at line 1 column 18"},
      {R"({"results": [{"trackId": "1"}]})",
       "invalid type: string \"1\", expected u64 at line 1 column 28"},
      {R"({"results": [{"trackId": 1.5}]})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 28"},
      {R"({"results": [{"trackId": -1}]})",
       "invalid value: integer `-1`, expected u64 at line 1 column 27"},
      {R"({"results": [{"trackId": 1, "trackName": "a", "userRatingCount": -3}]})",
       "invalid value: integer `-3`, expected u64 at line 1 column 67"},
      {R"({"results": [{"kind": "software", "kind": "software"}]})",
       "duplicate field `kind` at line 1 column 40"},
      {R"({"results": []} {})", "trailing characters at line 1 column 17"},
  };
  for (const auto& [body, message] : cases) {
    const auto apps = parse_itunes_results(body);
    ASSERT_FALSE(apps) << body;
    EXPECT_EQ(apps.error().message(),
              "App Store response structure changed (itunes lookup/search): " + message);
  }
  // Whitespace around the body is accepted, and an empty results array gives no cards.
  EXPECT_EQ(parse_itunes_results(R"( {"results": []} )").value(),
            std::vector<quor_core::AppSummary>{});
}

}  // namespace
}  // namespace store_apple
