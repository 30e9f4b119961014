/*
 * Checks how a public product page becomes a listing. Title, subtitle and description each come
 * from the first usable source among the embedded server data, the JSON-LD block and the visible
 * HTML, and the asked locale is copied through. Blank, mistyped or broken sources give way to the
 * next, and a page with no name anywhere fails with a structure error. Truncated or deeply nested
 * input must be read without harm.
 */
#include <gtest/gtest.h>

#include <string>

#include "store-apple/product_page.h"

namespace store_apple {
namespace {

// Three entries: lockups with the string ids 111 and 333, and one with the numeric id 222. Only
// 333 has a subtitle and a description.
constexpr std::string_view kServerData =
    R"(<script type="application/json" id="serialized-server-data">
{"data": [
  {"data": {"title": "Other page", "lockup": {"adamId": "111", "title": "Other App"}}},
  {"data": {"lockup": {"adamId": 222, "title": "Numeric Id"}}},
  {"data": {"title": "Page title", "lockup": {"adamId": "333", "title": "  Focus Timer ",
     "subtitle": "Stay on task"},
   "shelfMapping": {"description": {"items": [{"paragraph": {"text": "From server data."}}]}}}}
]}</script>)";

constexpr std::string_view kJsonLd =
    R"(<script type="application/ld+json" id="software-application">
{"@type": "SoftwareApplication", "name": "Focus Timer LD", "description": " From JSON-LD. "}
</script>)";

// The visible heading has inner tags and a badge. The subtitle paragraph's &#x20; is a plain
// space.
constexpr std::string_view kVisible = R"(<h1 class="product-header__title">
  Focus &amp; <b>Flow</b>   Timer <span class="badge">4+</span></h1>
<p class="subtitle app-header__subtitle"> Deep&#x20;work </p>)";

std::string page(std::initializer_list<std::string_view> parts) {
  std::string html = "<html><head>";
  for (std::string_view part : parts) html += part;
  return html + "</head></html>";
}

TEST(ProductPage, EachTextComesFromItsFirstSource) {
  // Title and subtitle come from the 333 lockup, trimmed. The description, though, prefers JSON-LD
  // over the server data.
  const auto all = parse_app_store_page(page({kServerData, kJsonLd, kVisible}), "333", "en-US");
  ASSERT_TRUE(all) << all.error().message();
  quor_core::Listing expected;
  expected.locale = "en-US";
  expected.title = "Focus Timer";
  expected.subtitle = "Stay on task";
  expected.description = "From JSON-LD.";
  EXPECT_EQ(*all, expected);

  // Without server data the title comes from JSON-LD. JSON-LD has no subtitle, so the subtitle
  // comes from the visible paragraph.
  const auto no_server = parse_app_store_page(page({kVisible, kJsonLd}), "333", "de");
  ASSERT_TRUE(no_server) << no_server.error().message();
  EXPECT_EQ(no_server->locale, "de");
  EXPECT_EQ(no_server->title, "Focus Timer LD");
  EXPECT_EQ(no_server->subtitle, "Deep work");
  EXPECT_EQ(no_server->description, "From JSON-LD.");

  const auto server_only = parse_app_store_page(page({kServerData}), "333", "en-US");
  ASSERT_TRUE(server_only) << server_only.error().message();
  EXPECT_EQ(server_only->description, "From server data.");

  // The visible title keeps the badge text "4+", and fields with no visible source stay nullopt.
  const auto html_only = parse_app_store_page(page({kVisible}), "333", "en-US");
  ASSERT_TRUE(html_only) << html_only.error().message();
  EXPECT_EQ(html_only->title, "Focus & Flow Timer 4+");
  EXPECT_EQ(html_only->description, std::nullopt);
  EXPECT_EQ(html_only->keywords, std::nullopt);
  EXPECT_EQ(html_only->short_description, std::nullopt);
  EXPECT_EQ(html_only->promotional_text, std::nullopt);
}

TEST(ProductPage, ServerDataPicksTheLockupOfTheApp) {
  const std::string html = page({kServerData});
  // An id that matches a string adamId selects that lockup.
  EXPECT_EQ(parse_app_store_page(html, "111", "en")->title, "Other App");
  // A numeric adamId never matches; nor does an unknown id: the first titled lockup wins.
  EXPECT_EQ(parse_app_store_page(html, "222", "en")->title, "Other App");
  EXPECT_EQ(parse_app_store_page(html, "999", "en")->title, "Other App");
}

TEST(ProductPage, BlankOrMistypedServerTextsFallBack) {
  // A blank title and a numeric subtitle both count as absent, so the next source fills in.
  const std::string blank_title = R"(<script id="serialized-server-data">{"data": [
      {"data": {"title": "Page title", "lockup": {"adamId": "1", "title": "   ", "subtitle": 5}}}
      ]}</script>)";
  const auto with_h1 = parse_app_store_page(blank_title + "<h1>Heading</h1>", "1", "en");
  ASSERT_TRUE(with_h1) << with_h1.error().message();
  EXPECT_EQ(with_h1->title, "Heading");
  EXPECT_EQ(with_h1->subtitle, std::nullopt);
  EXPECT_EQ(parse_app_store_page(blank_title + std::string(kJsonLd), "1", "en")->title,
            "Focus Timer LD");

  const std::string no_lockup_title = R"(<script id="serialized-server-data">{"data": [
      {"data": {"title": "Page title", "lockup": {"adamId": "1"}}}]}</script>)";
  // A lockup without a title falls back to the title of its own entry.
  EXPECT_EQ(parse_app_store_page(no_lockup_title, "1", "en")->title, "Page title");
}

TEST(ProductPage, BrokenSourcesAreSkipped) {
  // The server data breaks off mid-string, and the JSON-LD has trailing text, so both are skipped.
  // The subtitle paragraph is blank once its tags are removed.
  const std::string broken =
      R"(<script id="serialized-server-data">{"data": [{"data": {"lockup": {"title": "Cut)"
      R"(</script><script id="software-application">{"name": "A", "name": "B"} x</script>)"
      R"(<p class="subtitle">  <i> </i> </p><h1>Visible</h1>)";
  const auto listing = parse_app_store_page(broken, "1", "en");
  ASSERT_TRUE(listing) << listing.error().message();
  EXPECT_EQ(listing->title, "Visible");
  EXPECT_EQ(listing->subtitle, std::nullopt);

  // A repeated key alone is accepted here, and the last value wins.
  const std::string repeated = R"(<script id="software-application">{"name": "A", "name": "B"})"
                               R"(</script>)";
  EXPECT_EQ(parse_app_store_page(repeated, "1", "en")->title, "B");
}

TEST(ProductPage, APageWithoutAnyNameFails) {
  const std::string consent =
      "<html><body><form action=\"/consent\"><p>Before you continue</p>"
      "<button>Accept all</button></form><script>var x = 1;</script></body></html>";
  const std::string truncated = "<html><script id=\"serialized-server-data\">{\"data\": [";
  // A consent page, cut-off server data and an empty page all lack any name.
  for (const std::string& html : {consent, truncated, std::string()}) {
    const auto listing = parse_app_store_page(html, "1", "en");
    ASSERT_FALSE(listing);
    EXPECT_EQ(listing.error().message(),
              "App Store response structure changed (public listing page): "
              "no app name found in page");
  }
}

TEST(ProductPage, EveryTruncationIsReadWithoutHarm) {
  const std::string html = page({kServerData, kJsonLd, kVisible});
  // For every prefix of the full page, the parse either fails or gives a non-empty title.
  for (std::size_t length = 0; length <= html.size(); ++length) {
    const auto listing =
        parse_app_store_page(std::string_view(html).substr(0, length), "333", "en");
    if (listing) {
      EXPECT_FALSE(listing->title->empty());
    }
  }
}

TEST(ProductPage, DeepNestingIsRefusedNotFollowed) {
  // A hundred thousand open brackets are refused as server data, and the heading still supplies
  // the title.
  const std::string deep = "<script id=\"serialized-server-data\">" + std::string(100000, '[') +
                           "</script><h1>Still read</h1>";
  EXPECT_EQ(parse_app_store_page(deep, "1", "en")->title, "Still read");
}

}  // namespace
}  // namespace store_apple
