/*
 * Checks how the Google Ads keyword-planner provider turns phrases into popularity scores, using a
 * fake Google Ads server whose request bodies the tests read back. ProviderFixture builds a
 * provider over the fake's client and clock, and each fetch names an Apple market. The tests cover
 * exact and close-variant matching, phrase limits, batching, failures, unsupported markets and the
 * provider's status after each call. The file also covers the planner's market tables, the
 * search-volume score scale and customer-id normalisation.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "libs/popularity/tests/fake_google_ads.h"
#include "popularity/google_ads/customer_id.h"
#include "popularity/google_ads/google_ads_provider.h"
#include "popularity/google_ads/planner_markets.h"
#include "quor-core/clock.h"

namespace popularity::google_ads {
namespace {

using quor_core::Market;
using quor_core::Store;

// A provider over a client of the fake Google.
struct ProviderFixture : FakeGoogleAds {
  // Shared so the tests can call status() and test() on the same provider after a fetch, and see
  // the status that fetch left behind.
  std::shared_ptr<GoogleAdsProvider> provider =
      std::make_shared<GoogleAdsProvider>(client(), clock);

  // Builds a FetchRequest for the Apple store. The country is passed through untouched, so a value
  // like " US" reaches the provider with its space and case.
  std::expected<FetchOutcome, PopularityError> fetch(std::vector<std::string> phrases,
                                                     std::string country = "us",
                                                     std::optional<std::string> language = {}) {
    return provider->fetch({{Store::Apple, std::move(country)}, std::move(phrases), language});
  }
};

// Builds one planner result as JSON text. searches is raw JSON, so a caller can pass "1000" as a
// number or "\"10\"" as a string.
std::string planner_result(std::string_view text, std::string_view searches,
                           std::vector<std::string> variants = {}) {
  nlohmann::json r = {
      {"text", text},
      {"keywordMetrics", {{"avgMonthlySearches", nlohmann::json::parse(searches)}}}};
  // closeVariants is left out entirely when there are none, rather than sent as an empty array.
  if (!variants.empty()) r["closeVariants"] = variants;
  return r.dump();
}

// Each requested phrase gets its score from the first result whose text matches exactly. Only when
// there is none does it fall back to a result listing it among closeVariants. Here "collage" takes
// raw 10 from its own result, even though "photo editor app" (1000) lists it as a variant and
// "COLLAGE" (99) comes later.
TEST(GoogleAdsProvider, ScoresExactKeywordsBeforeCloseVariants) {
  ProviderFixture fixture;
  fixture.planner_replies(
      {{200, "{\"results\":[" +
                 planner_result("photo editor app", "1000", {"photo editor apps", "collage"}) +
                 "," + planner_result("collage", "\"10\"") + "," + planner_result("COLLAGE", "99") +
                 "," + planner_result("zero", "0") + "," + planner_result("negative", "-4") + "," +
                 R"({"text":"none","keywordMetrics":null,"closeVariants":["unknown"]})" + "]}"}});

  // "photo  editor apps" has the same key as "Photo Editor Apps", and "   " is blank. Both are
  // dropped before sending, so six phrases go out.
  const auto outcome = fixture.fetch({"Photo Editor Apps", "photo  editor apps", "collage", "zero",
                                      "negative", "none", "   ", "unknown"},
                                     " US");

  ASSERT_TRUE(outcome) << outcome.error().message();
  struct Expected {
    std::string phrase;
    std::uint8_t score;
    double raw;
  };
  // Scores keep the phrase as the caller wrote it and follow request order. The negative count is
  // kept as raw -4 but scores 0, and 1000 searches give 43.
  const std::vector<Expected> expected = {
      {"Photo Editor Apps", 43, 1000}, {"collage", 15, 10}, {"zero", 0, 0}, {"negative", 0, -4}};
  ASSERT_EQ(outcome->scores.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const PopularityScore& score = outcome->scores[i];
    EXPECT_EQ(score.phrase, expected[i].phrase);
    EXPECT_EQ(score.score, expected[i].score) << score.phrase;
    EXPECT_EQ(score.raw, expected[i].raw) << score.phrase;
    // The market is echoed exactly as requested, space included. The geo lookup is more lenient,
    // resolving " US" to 2840 as asserted below.
    EXPECT_EQ(score.market, (Market{Store::Apple, " US"}));
    EXPECT_EQ(score.source, quor_core::PopularitySource::GoogleAdsPlanner);
    EXPECT_EQ(score.fetched_at, fixture.clock->now());
  }
  // "none" has null metrics, and "unknown" only appears as a variant of that metric-less result,
  // so neither gets a score.
  EXPECT_EQ(outcome->missing, (std::vector<std::string>{"none", "unknown"}));
  const auto bodies = fixture.planner_bodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["keywords"], nlohmann::json({"Photo Editor Apps", "collage", "zero",
                                                   "negative", "none", "unknown"}));
  EXPECT_EQ(bodies[0]["geoTargetConstants"], nlohmann::json({"geoTargetConstants/2840"}));
  EXPECT_EQ(fixture.provider->status(),
            (ProviderStatus{ProviderStatus::Connected{"Google Ads Keyword Planner"}}));
}

// The planner accepts a phrase of at most 80 characters and at most ten words. An 81-character
// phrase or an eleven-word phrase is never sent.
TEST(GoogleAdsProvider, SendsOnlyPhrasesThePlannerAccepts) {
  ProviderFixture fixture;
  fixture.planner_replies({{200, "{}"}});
  const std::string eighty(80, 'a');
  const std::string ten_words = "a b c d e f g h i j";

  const auto outcome = fixture.fetch({eighty, eighty + "b", ten_words, ten_words + " k"});

  ASSERT_TRUE(outcome);
  const auto bodies = fixture.planner_bodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["keywords"], nlohmann::json({eighty, ten_words}));
  // The reply has no results, so every phrase is missing, including the ones never sent.
  EXPECT_EQ(outcome->missing,
            (std::vector<std::string>{eighty, eighty + "b", ten_words, ten_words + " k"}));
}

// 2500 phrases are split into batches of 1000, 1000 and 500, keeping their order, so the third
// batch starts at "phrase 2000".
TEST(GoogleAdsProvider, AsksInBatchesOfAThousand) {
  ProviderFixture fixture;
  fixture.planner_replies({{200, "{}"}});
  std::vector<std::string> phrases;
  for (int i = 0; i < 2500; ++i) phrases.push_back("phrase " + std::to_string(i));

  ASSERT_TRUE(fixture.fetch(phrases));

  const auto bodies = fixture.planner_bodies();
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[0]["keywords"].size(), 1000u);
  EXPECT_EQ(bodies[1]["keywords"].size(), 1000u);
  EXPECT_EQ(bodies[2]["keywords"].size(), 500u);
  EXPECT_EQ(bodies[2]["keywords"][0], "phrase 2000");
}

// 1001 phrases make two batches. The first succeeds, but the second's 500 fails the whole fetch,
// so the first batch's scores are discarded and the status becomes Failing with the same message.
TEST(GoogleAdsProvider, AFailedBatchFailsTheFetchAndIsRecorded) {
  ProviderFixture fixture;
  fixture.planner_replies(
      {{200, "{\"results\":[" + planner_result("phrase 0", "50") + "]}"}, {500, "down"}});
  std::vector<std::string> phrases;
  for (int i = 0; i < 1001; ++i) phrases.push_back("phrase " + std::to_string(i));

  const auto outcome = fixture.fetch(phrases);

  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message(), "upstream error 500: down");
  EXPECT_EQ(fixture.provider->status(),
            (ProviderStatus{ProviderStatus::Failing{"upstream error 500: down"}}));
}

// An unknown country, an unknown language tag or an empty tag is rejected before any request is
// made, and the status stays at its default.
TEST(GoogleAdsProvider, UnsupportedMarketsSendNothingAndKeepTheStatus) {
  const std::vector<std::tuple<std::string, std::optional<std::string>, std::string>> cases = {
      {"xx", std::nullopt, "unsupported: no Google Ads geo target for country 'xx'"},
      {"us", "sw", "unsupported: Google Ads has no language constant for 'sw'"},
      {"us", "", "unsupported: Google Ads has no language constant for ''"},
      {"ve", std::nullopt, "unsupported: no Google Ads geo target for country 've'"},
  };
  for (const auto& [country, language, message] : cases) {
    SCOPED_TRACE(message);
    ProviderFixture fixture;
    const auto outcome = fixture.fetch({"photo"}, country, language);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message(), message);
    EXPECT_TRUE(fixture.server.requests().empty());
    EXPECT_EQ(fixture.provider->status(), ProviderStatus{});
  }
}

// Without a language, the country's default language is used: "nl" is asked with language constant
// 1010 and geo target 2528. 100 searches score 29.
TEST(GoogleAdsProvider, AMarketOutsideEnglishIsAskedInItsLanguage) {
  ProviderFixture fixture;
  fixture.planner_replies(
      {{200, "{\"results\":[" + planner_result("fotobewerking", "100") + "]}"}});

  const auto outcome = fixture.fetch({"fotobewerking"}, "nl");

  ASSERT_TRUE(outcome) << outcome.error().message();
  ASSERT_EQ(outcome->scores.size(), 1u);
  EXPECT_EQ(outcome->scores[0].score, 29);
  const auto bodies = fixture.planner_bodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["language"], "languageConstants/1010");
  EXPECT_EQ(bodies[0]["geoTargetConstants"], nlohmann::json({"geoTargetConstants/2528"}));
}

// With nothing left to send after blanks are dropped, the fetch still succeeds and marks the
// provider Connected.
TEST(GoogleAdsProvider, BlankPhrasesSendNothingAndStillConnect) {
  ProviderFixture fixture;
  const auto outcome = fixture.fetch({"  ", ""});
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->scores.empty());
  EXPECT_TRUE(fixture.server.requests().empty());
  EXPECT_EQ(fixture.provider->status(),
            (ProviderStatus{ProviderStatus::Connected{"Google Ads Keyword Planner"}}));
}

// test() makes one planner request for "weather" under language constant 1000. Its Connected
// detail names the customer id of the fixture's client rather than the planner.
TEST(GoogleAdsProvider, TestAsksAboutWeatherInTheUnitedStates) {
  ProviderFixture fixture;
  fixture.planner_replies({{200, "{}"}});

  EXPECT_EQ(fixture.provider->test(),
            (ProviderStatus{ProviderStatus::Connected{"customer 1234567890"}}));
  const auto bodies = fixture.planner_bodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["keywords"], nlohmann::json({"weather"}));
  EXPECT_EQ(bodies[0]["language"], "languageConstants/1000");
}

// A 400 from the token endpoint ends as NotConnected rather than Failing, and the message carries
// Google's reply body.
TEST(GoogleAdsProvider, ARejectedRefreshTokenDisconnects) {
  ProviderFixture fixture;
  fixture.server.on("POST", "/token", {{400, R"({"error":"invalid_grant"})"}});

  EXPECT_EQ(
      fixture.provider->test(),
      (ProviderStatus{ProviderStatus::NotConnected{
          R"(authentication failed: Google rejected the OAuth refresh token (400): {"error":"invalid_grant"})"}}));
}

TEST(PlannerMarkets, LanguagesOfTagsAndCountries) {
  // Language tags are matched on their language part, accepting '-' or '_' and surrounding spaces.
  // Chinese is split by script or region: Hant, TW and HK give 1018, while plain zh and Hans give
  // 1017. Three-letter codes such as "eng" are not accepted.
  const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> tags = {
      {"pt-BR", 1014},      {"en_GB", 1000},    {"zh-Hant", 1018},     {"zh_TW", 1018},
      {"zh-HK", 1018},      {"zh", 1017},       {"zh-Hans-CN", 1017},  {"he", 1027},
      {"nb-NO", 1013},      {"nn", 1013},       {"fil", 1042},         {" DE ", 1001},
      {"sw", std::nullopt}, {"", std::nullopt}, {"eng", std::nullopt},
  };
  for (const auto& [tag, id] : tags) EXPECT_EQ(google_language_constant(tag), id) << tag;

  // Default languages use Google's own codes, such as "zh-tw" for hk and "iw" for il, which still
  // resolve through google_language_constant.
  const std::vector<std::pair<std::string, std::string>> countries = {
      {"br", "pt"}, {"ch", "de"}, {"in", "en"}, {"hk", "zh-tw"}, {"il", "iw"}};
  for (const auto& [country, language] : countries) {
    EXPECT_EQ(google_default_language(country), language) << country;
  }
  // Every country the planner serves is asked in its language's id, from
  // Google's table of language codes.
  const std::vector<std::pair<std::string, std::uint32_t>> every_country = {
      {"ae", 1019}, {"ar", 1003}, {"at", 1001}, {"au", 1000}, {"bd", 1056}, {"be", 1010},
      {"bg", 1020}, {"br", 1014}, {"ca", 1000}, {"ch", 1001}, {"cl", 1003}, {"cn", 1017},
      {"co", 1003}, {"cz", 1021}, {"de", 1001}, {"dk", 1009}, {"ee", 1043}, {"eg", 1019},
      {"es", 1003}, {"fi", 1011}, {"fr", 1002}, {"gb", 1000}, {"gr", 1022}, {"hk", 1018},
      {"hr", 1039}, {"hu", 1024}, {"id", 1025}, {"ie", 1000}, {"il", 1027}, {"in", 1000},
      {"is", 1026}, {"it", 1004}, {"jp", 1005}, {"ke", 1000}, {"kr", 1012}, {"kz", 1031},
      {"lt", 1029}, {"lv", 1028}, {"mx", 1003}, {"my", 1102}, {"ng", 1000}, {"nl", 1010},
      {"no", 1013}, {"nz", 1000}, {"pe", 1003}, {"ph", 1000}, {"pk", 1041}, {"pl", 1030},
      {"pt", 1014}, {"ro", 1032}, {"rs", 1035}, {"ru", 1031}, {"sa", 1019}, {"se", 1015},
      {"sg", 1000}, {"si", 1034}, {"sk", 1033}, {"th", 1044}, {"tr", 1037}, {"tw", 1018},
      {"ua", 1036}, {"us", 1000}, {"vn", 1040}, {"za", 1000},
  };
  for (const auto& [country, id] : every_country) {
    const auto language = google_default_language(country);
    ASSERT_TRUE(language) << country;
    EXPECT_EQ(google_language_constant(*language), id) << country;
    EXPECT_TRUE(google_geo_target(country)) << country;
  }
  // The other languages of Google's table, by the tags a store uses.
  const std::vector<std::pair<std::string, std::uint32_t>> more_tags = {
      {"ca", 1038}, {"fa-IR", 1064}, {"gu", 1072}, {"hi-IN", 1023}, {"kn", 1086},
      {"ml", 1098}, {"mr", 1101},    {"pa", 1110}, {"ta", 1130},    {"te", 1131},
  };
  for (const auto& [tag, id] : more_tags) EXPECT_EQ(google_language_constant(tag), id) << tag;

  // Country codes are trimmed and case-folded before lookup.
  EXPECT_EQ(google_geo_target(" US"), 2840u);
  EXPECT_EQ(google_geo_target("gb"), 2826u);
  EXPECT_EQ(google_geo_target("de"), 2276u);
  EXPECT_EQ(google_geo_target("tw"), 2158u);
  EXPECT_EQ(google_geo_target("xx"), std::nullopt);
}

// Each tenfold rise in monthly searches adds about 14 points, from 4 at one search to 100 at ten
// million. The score stays at 100 beyond that, and zero or negative counts score 0.
TEST(ScoreFromMonthlySearches, FollowsTheVolumeScale) {
  const std::vector<std::pair<std::int64_t, int>> cases = {
      {-5, 0},     {0, 0},       {1, 4},        {10, 15},        {100, 29},       {1000, 43},
      {10000, 57}, {100000, 71}, {1000000, 86}, {10000000, 100}, {50000000, 100},
  };
  for (const auto& [searches, score] : cases) {
    EXPECT_EQ(score_from_monthly_searches(searches), score) << searches;
  }
}

TEST(NormalizeCustomerId, KeepsTenDigitsOnly) {
  EXPECT_EQ(normalize_customer_id("123-456-7890"), "1234567890");
  EXPECT_EQ(normalize_customer_id("123 456 7890"), "1234567890");
  // Only dashes and single spaces between the three groups are stripped. Dots, tabs, empty input
  // and any count other than ten digits all fail with the same message.
  for (const std::string bad : {"12345", "123.456.7890", "", "123\t456\t7890", "12345678901"}) {
    const auto id = normalize_customer_id(bad);
    ASSERT_FALSE(id) << bad;
    EXPECT_EQ(id.error().message(),
              "invalid input: Google Ads customer id must be 10 digits (e.g. 123-456-7890)");
  }
}

}  // namespace
}  // namespace popularity::google_ads
