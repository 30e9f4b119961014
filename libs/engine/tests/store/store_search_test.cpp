/*
 * Tests search_store against a fake store host. A plain phrase becomes one search request and at
 * most ten cards. Text that parses as a link for the chosen store is first looked up in the link's
 * own country; if an App Store lookup finds nothing, the whole text is searched instead. Bad input
 * fails before any request, and an answer body past the 32 MiB cap is a store error. Through the
 * bridge, a search answers cards in their declared shape without holding up reads of local state.
 */
#include "engine/store/store_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/api_decl_json.h"
#include "libs/engine/tests/bridge_fixture.h"
#include "libs/engine/tests/store_fixture.h"
#include "libs/store-google/tests/play_pages.h"

namespace engine::testing {
namespace {

using nlohmann::json;
using quor_core::Store;

// Default artwork; its "512x512bb" size becomes "128x128bb" in the card.
constexpr std::string_view kIcon = "https://is1-ssl.mzstatic.com/image/a/512x512bb.jpg";

// One software result named "App <id>", as the App Store search and lookup answers carry it.
json itunes_app(int id, std::string_view artwork = kIcon) {
  return {{"wrapperType", "software"},
          {"trackId", id},
          {"trackName", "App " + std::to_string(id)},
          {"artworkUrl512", artwork}};
}

// An iTunes answer with the apps first..last.
std::string itunes_answer(int first, int last) {
  json results = json::array();
  for (int id = first; id <= last; ++id) results.push_back(itunes_app(id));
  // resultCount is the number of apps; it is 0 when first > last.
  return json{{"resultCount", results.size()}, {"results", results}}.dump();
}

// The ids in order, so a whole result list compares in one check.
std::vector<std::string> ids(const std::vector<quor_core::AppSummary>& apps) {
  std::vector<std::string> found;
  for (const auto& app : apps) found.push_back(app.id);
  return found;
}

// For example, numbered(1, 3, "com.app") gives com.app1, com.app2 and com.app3.
std::vector<std::string> numbered(int first, int last, std::string_view prefix = "") {
  std::vector<std::string> names;
  for (int i = first; i <= last; ++i) names.push_back(std::string(prefix) + std::to_string(i));
  return names;
}

class StoreSearch : public StoreEngineTest {
 protected:
  // A failed search records a test failure and returns no cards, so the caller's checks fail
  // instead of reading an error as a value.
  std::vector<quor_core::AppSummary> found(Store store, std::string_view term,
                                           std::string_view country) {
    auto apps = search_store(*engine_, store, term, country);
    EXPECT_TRUE(apps) << apps.error().message;
    return apps ? *apps : std::vector<quor_core::AppSummary>{};
  }
};

TEST_F(StoreSearch, AppStorePhraseGivesTheFirstTenCardsWithOnlySafeIcons) {
  // 25 results with no resultCount field; the second icon is plain http and the third is on a host
  // outside the store domains.
  json results = json::array();
  results.push_back(itunes_app(1));
  results.push_back(itunes_app(2, "http://is1-ssl.mzstatic.com/image/a/512x512bb.jpg"));
  results.push_back(itunes_app(3, "https://evil.test/image/512x512bb.jpg"));
  for (int id = 4; id <= 25; ++id) results.push_back(itunes_app(id));
  server.on("GET", "/search", {{200, json{{"results", results}}.dump()}});

  const auto apps = found(Store::Apple, "  photo editor\t", "US");
  // Only the first ten of the 25 are kept, and cards with refused icons stay, just without an
  // icon.
  EXPECT_EQ(ids(apps), numbered(1, 10));
  EXPECT_EQ(apps[0].icon_url, "https://is1-ssl.mzstatic.com/image/a/128x128bb.jpg");
  EXPECT_EQ(apps[1].icon_url, std::nullopt);
  EXPECT_EQ(apps[2].icon_url, std::nullopt);
  const auto searches = requests_to("/search");
  ASSERT_EQ(searches.size(), 1u);
  // The term is trimmed and its inner space sent as "+", the country is lowercased, and the limit
  // of ten is also sent to the store.
  EXPECT_EQ(searches[0].query, "term=photo+editor&country=us&entity=software&limit=10");
  EXPECT_TRUE(requests_to("/lookup").empty());
}

TEST_F(StoreSearch, AnAppStoreLinkIsLookedUpInItsOwnCountry) {
  server.on("GET", "/lookup", {{200, itunes_answer(456, 456)}});
  // The link names "gb", which wins over the "us" passed in.
  const auto apps = found(Store::Apple, "  https://apps.apple.com/gb/app/some-app/id456 ", "us");
  EXPECT_EQ(ids(apps), std::vector<std::string>{"456"});
  ASSERT_EQ(requests_to("/lookup").size(), 1u);
  EXPECT_EQ(requests_to("/lookup")[0].query, "id=456&country=gb&entity=software");
  EXPECT_TRUE(requests_to("/search").empty());
}

TEST_F(StoreSearch, ALinkToAnAppTheStoreNoLongerHasIsSearchedAsItsText) {
  // The lookup answers with no apps, so the whole link text becomes the search term,
  // percent-encoded, in the caller's country.
  server.on("GET", "/lookup", {{200, R"({"resultCount": 0, "results": []})"}});
  server.on("GET", "/search", {{200, itunes_answer(7, 8)}});
  const auto apps = found(Store::Apple, "https://apps.apple.com/app/id456", "us");
  EXPECT_EQ(ids(apps), (std::vector<std::string>{"7", "8"}));
  ASSERT_EQ(requests_to("/search").size(), 1u);
  EXPECT_EQ(requests_to("/search")[0].query,
            "term=https%3A%2F%2Fapps.apple.com%2Fapp%2Fid456&country=us&entity=software&limit=10");
}

TEST_F(StoreSearch, GooglePlaySearchesTheTrimmedTermInEnglishAndKeepsTen) {
  std::vector<store_google::testing::App> items;
  for (const std::string& package : numbered(1, 12, "com.app")) items.emplace_back(package, "A");
  server.on("GET", "/play/store/search",
            {{200, store_google::testing::search_page({{std::nullopt, items}})}});

  // Twelve results, ten kept. The country is trimmed and uppercased here ("gl=DE"), where the App
  // Store gets it lowercased, and "hl=en" is always sent.
  EXPECT_EQ(ids(found(Store::Google, " photo editor ", " DE ")), numbered(1, 10, "com.app"));
  // The Play search takes an empty term as it is.
  found(Store::Google, "  ", "us");
  const auto searches = requests_to("/play/store/search");
  ASSERT_EQ(searches.size(), 2u);
  EXPECT_EQ(searches[0].query, "q=photo+editor&c=apps&hl=en&gl=DE");
  EXPECT_EQ(searches[1].query, "q=&c=apps&hl=en&gl=US");
}

TEST_F(StoreSearch, AGooglePlayLinkGivesItsAppFromItsCountry) {
  server.on("GET", std::string(kPlayDetailsPath),
            {{200, store_google::testing::details_page({"com.some.app", "Some App"})}});
  const auto apps = found(Store::Google,
                          "https://play.google.com/store/apps/details?id=com.some.app&gl=FR", "us");
  EXPECT_EQ(ids(apps), std::vector<std::string>{"com.some.app"});
  ASSERT_EQ(requests_to(kPlayDetailsPath).size(), 1u);
  // The link's "gl=FR" wins over "us" and is sent as the last query pair.
  EXPECT_TRUE(requests_to(kPlayDetailsPath)[0].query.ends_with("&gl=FR"));
  EXPECT_TRUE(requests_to("/play/store/search").empty());
}

// A store (or a proxy) whose answer has no end: the store clients stop
// reading it at their 32 MiB cap and do not ask again.
TEST_F(StoreSearch, AnAnswerWithoutEndIsAStoreErrorOnceItPassesTheCap) {
  struct Case {
    Store store;
    std::string path;
  };
  for (const Case& c : {Case{Store::Apple, "/search"}, Case{Store::Google, "/play/store/search"}}) {
    SCOPED_TRACE(c.path);
    // Each reply is a 200 that never ends, built from a 64 KiB block of spaces, with a binary
    // content type.
    server.on("GET", c.path,
              {fakes::Reply::without_end(200, std::string(64 * 1024, ' '),
                                         {{"Content-Type", "application/octet-stream"}})});
    auto apps = search_store(*engine_, c.store, "photo editor", "us");
    ASSERT_FALSE(apps);
    // 33554432 bytes is 32 × 1024 × 1024, the 32 MiB cap.
    EXPECT_EQ(apps.error(), ApiError(ErrorCode::StoreError,
                                     "transport error: answer body larger than 33554432 bytes"));
    // Exactly one request: the failure is not retried.
    EXPECT_EQ(requests_to(c.path).size(), 1u);
  }
}

TEST_F(StoreSearch, FailuresComeBackMappedAndBadInputMakesNoRequest) {
  struct Case {
    Store store;
    std::string term;
    std::string country;
    ApiError error;
  };
  // A blank term and a three-letter country are refused; a search country must be two letters even
  // though a Google Play link may carry "gl=USA".
  const std::vector<Case> cases = {
      {Store::Apple, " \t", "us", ApiError::invalid_input("invalid input: search term is empty")},
      {Store::Apple, "photo", "usa",
       ApiError::invalid_input("invalid input: invalid country code 'usa'")},
  };
  for (const Case& c : cases) {
    auto apps = search_store(*engine_, c.store, c.term, c.country);
    ASSERT_FALSE(apps) << c.term;
    EXPECT_EQ(apps.error(), c.error);
  }
  // Neither refused input reached the fake host.
  EXPECT_TRUE(server.requests().empty());

  // A link whose lookup fails for another reason than a missing app.
  server.on("GET", "/lookup", {{429}});
  // "123" is a bare App Store id, so it goes to lookup; the 429 there becomes RateLimited and,
  // unlike an empty lookup, is not followed by a search.
  auto throttled = search_store(*engine_, Store::Apple, "123", "us");
  ASSERT_FALSE(throttled);
  EXPECT_EQ(throttled.error().code, ErrorCode::RateLimited);
  EXPECT_TRUE(requests_to("/search").empty());
}

// FakeStoreHost is listed as a base before BridgeTest, so its server is constructed before
// engine_config() reads its base URL in this constructor.
class BridgeStoreSearch : protected FakeStoreHost, public BridgeTest {
 protected:
  BridgeStoreSearch() : BridgeTest(engine_config()) {}
};

TEST_F(BridgeStoreSearch, AnswersWithAppCardsOrTheFailure) {
  server.on("GET", "/search", {{200, itunes_answer(1, 2)}});
  auto client = connect_authenticated();
  const json params = {{"store", "apple"}, {"term", "photo editor"}, {"country", "us"}};
  const json cards = client->call("search_store", params)["result"];
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[1]["id"], "2");
  EXPECT_TRUE(api::matches_declaration("Array<AppSummary>", cards));

  // A missing term is reported with the call's id 1 and the parameter's name.
  EXPECT_EQ(
      client->call("search_store", {{"store", "apple"}, {"country", "us"}}),
      method_error(1, "invalid_input", R"(param "term": invalid type: null, expected a string)"));
  // " u s " is five characters and is refused by length, so the bridge does not trim it first.
  EXPECT_EQ(
      client->call("search_store", {{"store", "apple"}, {"term", "photo"}, {"country", " u s "}}),
      method_error(1, "invalid_input", R"("country" is longer than 2 characters)"));
}

TEST_F(BridgeStoreSearch, ReadsOfLocalStateAreAnsweredWhileEveryWorkerForOutsideCallsWaits) {
  // The fixture's bridge server is dropped before a new one is started with two workers and two
  // workers for outside calls.
  server_.reset();
  server_ = *start_server({.workers = 2, .outside_workers = 2});
  // A store that takes a minute to answer a search.
  server.on("GET", "/play/store/search",
            {{200, store_google::testing::search_page({}), {}, std::chrono::minutes(1)}});
  const json search = {{"store", "google"}, {"term", "photo"}, {"country", "us"}};
  std::vector<std::unique_ptr<BridgeClient>> searchers;
  // Four searches, more than the two outside workers, so both are busy and the rest wait.
  for (int i = 0; i < 4; ++i) {
    searchers.push_back(connect_authenticated());
    // Sent without waiting, since each search's answer is a minute away.
    searchers.back()->send({{"id", 1}, {"method", "search_store"}, {"params", search}});
    // Answered by the server's loop after it has taken the search.
    ASSERT_EQ(searchers.back()->call("ping", nullptr, 2)["id"], 2);
  }
  auto reader = connect_authenticated();
  // On a thread of its own, so that a read stuck behind the searches fails
  // the test instead of holding it for their minute.
  auto snapshot = std::async(std::launch::async, [&] { return reader->call("get_snapshot"); });
  // Ten seconds is far less than the searches' minute, so a ready snapshot can only have been
  // answered alongside them.
  ASSERT_EQ(snapshot.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the read waited behind the store searches";
  EXPECT_TRUE(snapshot.get().contains("result"));
}

}  // namespace
}  // namespace engine::testing
