/*
 * Checks the Apple Ads search-term popularity query. No phrases means nothing is sent, and phrases
 * go out in batches of a hundred under the account's context. Further pages are requested while a
 * page is full and the total has not been reached, and any failed request fails the whole query.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "libs/popularity/tests/apple_ads_keys.h"
#include "libs/popularity/tests/apple_ads_servers.h"

namespace popularity::apple_ads {
namespace {

using namespace test_keys;
using std::chrono::May;
using std::chrono::year;

const std::chrono::sys_days kQueryDay = year(2024) / May / 15;

// Names the phrases phrase 0, phrase 1 and so on, matching the search terms that
// search_term_rows_reply returns.
std::vector<std::string> numbered_phrases(std::size_t count) {
  std::vector<std::string> phrases;
  for (std::size_t i = 0; i < count; ++i) phrases.push_back("phrase " + std::to_string(i));
  return phrases;
}

// A page of `count` rows, with a total count when given.
std::string search_term_rows_reply(std::size_t count,
                                   std::optional<std::uint64_t> total = std::nullopt) {
  // Every row gives only the 1-to-100 value, 50, for the US.
  nlohmann::json rows = nlohmann::json::array();
  for (std::size_t i = 0; i < count; ++i) {
    rows.push_back({{"searchTerm", "phrase " + std::to_string(i)},
                    {"countryOrRegion", "US"},
                    {"week", "2024-05-05"},
                    {"searchPopularity1to100", 50}});
  }
  nlohmann::json reply = {{"result", {{"rows", rows}}}};
  // Leaving out pagination means the client can stop only on a short page.
  if (total) reply["pagination"] = {{"totalCount", *total}};
  return reply.dump();
}

std::vector<nlohmann::json> query_bodies(const AppleAdsServers& servers) {
  std::vector<nlohmann::json> bodies;
  for (const fakes::Request& request : servers.requests_to(servers.api_server, kQueryPath))
    bodies.push_back(nlohmann::json::parse(request.body));
  return bodies;
}

TEST(AppleAdsQuery, NoPhrasesSendNothingEvenWithUnusableCredentials) {
  AppleAdsServers servers;
  AppleAdsSettings settings = servers.settings();
  // The key is never read: with no phrases, the client returns before asking for a token.
  settings.private_key_pem = "not a key";
  const auto rows = servers.client(settings)->search_term_popularity("us", {}, kQueryDay);
  ASSERT_TRUE(rows.has_value());
  EXPECT_TRUE(rows->empty());
  EXPECT_TRUE(servers.token_server.requests().empty());
  EXPECT_TRUE(servers.api_server.requests().empty());
}

TEST(AppleAdsQuery, AsksForAHundredPhrasesAtATimeInTheAccountsName) {
  AppleAdsServers servers;
  servers.grant_tokens();
  servers.api_server.on("POST", std::string(kQueryPath), {{200, search_term_rows_reply(3)}});
  const auto rows =
      servers.client(77)->search_term_popularity("gb", numbered_phrases(250), kQueryDay);
  ASSERT_TRUE(rows.has_value()) << rows.error().message();
  // 250 phrases make batches of 100, 100 and 50, and the 3 rows in each reply add up to 9.
  EXPECT_EQ(rows->size(), 9u);

  const auto sent = servers.requests_to(servers.api_server, kQueryPath);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].header("x-ap-context"), "adAccountId=77");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  const std::vector<nlohmann::json> bodies = query_bodies(servers);
  const std::vector<std::string> phrases = numbered_phrases(250);
  // The country is upper-cased and terms match ignoring case. The time range ends on the Saturday
  // before the query day and starts 27 days earlier on a Sunday, giving four whole
  // Sunday-to-Saturday weeks.
  const nlohmann::json expected_first = {
      {"fields", {"searchPopularity1to100", "searchPopularity1to5"}},
      {"filters",
       {{{"field", "countryOrRegion"}, {"operator", "EQUALS"}, {"value", "GB"}},
        {{"field", "searchTerm"},
         {"operator", "IN"},
         {"value", std::vector(phrases.begin(), phrases.begin() + 100)},
         {"ignoreCase", true}}}},
      {"timeRange",
       {{"start", "2024-04-14"}, {"end", "2024-05-11"}, {"granularity", "WEEKLY_SUN_SAT"}}},
      {"pagination", {{"offset", 0}, {"pageSize", 1000}, {"fetchTotalCount", true}}},
  };
  EXPECT_EQ(bodies[0], expected_first);
  EXPECT_EQ(bodies[1]["filters"][1]["value"].size(), 100u);
  // The last batch holds the remaining 50 phrases.
  EXPECT_EQ(bodies[2]["filters"][1]["value"],
            nlohmann::json(std::vector(phrases.begin() + 200, phrases.end())));
}

TEST(AppleAdsQuery, AsksForFurtherPagesWhileAPageIsFullAndTheTotalIsNotReached) {
  const struct {
    std::vector<fakes::Reply> pages;
    std::vector<std::uint64_t> offsets;
    std::size_t rows;
  } kCases[] = {
      {{{200, search_term_rows_reply(2, 2)}}, {0}, 2},
      {{{200, search_term_rows_reply(2)}, {200, search_term_rows_reply(1)}}, {0, 2}, 3},
      {{{200, search_term_rows_reply(2, 5)},
        {200, search_term_rows_reply(2, 5)},
        {200, search_term_rows_reply(1, 5)}},
       {0, 2, 4},
       5},
      {{{200, search_term_rows_reply(2, 9)}, {200, search_term_rows_reply(1, 9)}}, {0, 2}, 3},
      {{{200, R"({"result":null,"pagination":{"totalCount":9}})"}}, {0}, 0},
  };
  // With pages of 2: a total of 2 ends after one page, and with no total a full page leads to
  // another request, stopping at the short one. A total of 5 takes pages at offsets 0, 2 and 4,
  // and a short page ends paging even below a total of 9. A null result reads as no rows and
  // nothing more is requested.
  for (const auto& c : kCases) {
    AppleAdsServers servers;
    servers.grant_tokens();
    servers.api_server.on("POST", std::string(kQueryPath), c.pages);
    AppleAdsSettings settings = servers.settings(1);
    // A page size of 2 lets a few rows fill a page.
    settings.page_size = 2;
    const std::vector<std::string> phrases = {"a"};
    const auto rows = servers.client(settings)->search_term_popularity("us", phrases, kQueryDay);
    ASSERT_TRUE(rows.has_value()) << rows.error().message();
    EXPECT_EQ(rows->size(), c.rows);
    std::vector<std::uint64_t> offsets;
    for (const nlohmann::json& body : query_bodies(servers))
      offsets.push_back(body["pagination"]["offset"]);
    EXPECT_EQ(offsets, c.offsets);
  }
}

TEST(AppleAdsQuery, AnyFailedRequestFailsTheWholeQuery) {
  const struct {
    std::vector<fakes::Reply> replies;
    std::string_view message;
  } kCases[] = {
      {{{200, R"({"result":{"rows":[{"searchTerm":"a"}]}})"}},
       "unexpected response: Apple Ads response: missing field `countryOrRegion` at line 1 "
       "column 37"},
      {{{200, search_term_rows_reply(1)}, {500, "gone"}}, "upstream error 500: gone"},
  };
  // A row lacking countryOrRegion fails the query with the parser's position.
  for (const auto& c : kCases) {
    AppleAdsServers servers;
    servers.grant_tokens();
    servers.api_server.on("POST", std::string(kQueryPath), c.replies);
    // 150 phrases make two batches. In the second case the first batch succeeds and the second
    // gets a 500, and none of the first batch's rows come back.
    const auto rows =
        servers.client(1)->search_term_popularity("us", numbered_phrases(150), kQueryDay);
    ASSERT_FALSE(rows.has_value());
    EXPECT_EQ(rows.error().message(), c.message);
  }
}

}  // namespace
}  // namespace popularity::apple_ads
