/*
 * Drives the store client against a scripted fake server and a manual clock. Lookups are
 * validated, split into batches of a hundred, cached per country for a day and returned in the
 * asked order. Searches clamp their limit, and result pages are filled from the page's own cards
 * plus one lookup. Product pages and storefront searches each go to their own base. The fixture
 * records every request, so tests check both the queries sent and that refused input sends
 * nothing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "netkit/manual_clock.h"
#include "quor-core/markets.h"
#include "store-apple/client.h"
#include "store-apple/serp.h"
#include "tests/fakes/fake_server.h"

namespace store_apple {
namespace {

using namespace std::chrono_literals;

// A lookup answer with one app per id.
std::string lookup_body(const std::vector<std::string>& ids) {
  // The resultCount stays 0 whatever follows; only the results array carries the apps.
  std::string body = R"({"resultCount": 0, "results": [)";
  for (const std::string& id : ids) {
    // A comma goes only between items: the body ends in '[' just before the first one.
    if (body.back() != '[') body += ',';
    body += R"({"wrapperType": "software", "trackId": )" + id + R"(, "trackName": "App )" + id +
            R"(", "userRatingCount": 3})";
  }
  return body + "]}";
}

std::vector<std::string> numbered(int first, int count) {
  std::vector<std::string> ids;
  for (int i = first; i < first + count; ++i) ids.push_back(std::to_string(i));
  return ids;
}

std::string joined(const std::vector<std::string>& ids) {
  std::string text;
  // Ids are joined by an encoded comma, the form the lookup queries below are expected to carry.
  for (const std::string& id : ids) text += (text.empty() ? "" : "%2C") + id;
  return text;
}

quor_core::AppSummary card(std::string id, std::string name) {
  quor_core::AppSummary app;
  app.id = std::move(id);
  app.name = std::move(name);
  return app;
}

std::vector<std::string> ids_of(const std::vector<quor_core::AppSummary>& apps) {
  std::vector<std::string> ids;
  for (const auto& app : apps) ids.push_back(app.id);
  return ids;
}

class AppleStoreClientTest : public ::testing::Test {
 protected:
  // The three bases are the search service, the API base that serves /lookup and /search, and the
  // web pages under /web, matching the paths the tests script.
  AppleStoreClient make_client() {
    // Default options, with the manual clock shared with the fixture so the test controls time.
    auto http = store_http::PacedHttpClient::build({}, clock_).value();
    const std::string base = server_.base_url();
    return AppleStoreClient(std::move(http), {base + "/search-service", base, base + "/web"});
  }

  // Only the query strings of the recorded requests, in the order they were sent.
  std::vector<std::string> queries() const {
    std::vector<std::string> out;
    for (const auto& request : server_.requests()) out.push_back(request.query);
    return out;
  }

  fakes::FakeServer server_;
  // Shared with the HTTP client, so advancing it ages the cached lookups.
  std::shared_ptr<netkit::ManualClock> clock_ = std::make_shared<netkit::ManualClock>();
};

TEST_F(AppleStoreClientTest, LooksUpInBatchesOfAHundredInTheAskedOrder) {
  // 250 ids make batches of 100, 100 and 50. Reversing them shows that results follow the asked
  // order, not numeric order.
  std::vector<std::string> ids = numbered(1000, 250);
  std::reverse(ids.begin(), ids.end());
  const std::vector<std::string> first(ids.begin(), ids.begin() + 100);
  const std::vector<std::string> second(ids.begin() + 100, ids.begin() + 200);
  const std::vector<std::string> third(ids.begin() + 200, ids.end());
  // Answers come in their own order, one batch holds an id nobody asked for.
  std::vector<std::string> answer = third;
  std::sort(answer.begin(), answer.end());
  answer.push_back("5");
  // The fake answers successive GETs to /lookup with these three bodies in turn.
  server_.on("GET", "/lookup",
             {{200, lookup_body(second)}, {200, lookup_body(first)}, {200, lookup_body(answer)}});
  // The server's script answers batches in a fixed order: ask in that order.
  std::vector<std::string> asked = second;
  asked.insert(asked.end(), first.begin(), first.end());
  asked.insert(asked.end(), third.begin(), third.end());

  const AppleStoreClient client = make_client();
  const auto apps = client.lookup(asked, " US");
  ASSERT_TRUE(apps) << apps.error().message();
  // The order matches the request even though the third answer was sorted and padded.
  EXPECT_EQ(ids_of(*apps), asked);
  EXPECT_EQ((*apps)[0].name, "App " + second[0]);
  // The country " US" reaches every query trimmed and lower-cased.
  EXPECT_EQ(queries(),
            (std::vector<std::string>{"id=" + joined(second) + "&country=us&entity=software",
                                      "id=" + joined(first) + "&country=us&entity=software",
                                      "id=" + joined(third) + "&country=us&entity=software"}));

  // Everything is cached now, the unasked id as well.
  const std::vector<std::string> again = {first[3], "5", " " + third[0]};
  // Id 5 came only as an extra in the third answer, yet it was cached. The padded id is trimmed
  // before the probe, and no fourth request is made.
  EXPECT_EQ(ids_of(client.lookup(again, "us").value()),
            (std::vector<std::string>{first[3], "5", third[0]}));
  EXPECT_EQ(server_.requests().size(), 3u);
}

TEST_F(AppleStoreClientTest, UnknownIdsAreRememberedForADay) {
  server_.on("GET", "/lookup", {{200, lookup_body({"123"})}});
  const AppleStoreClient client = make_client();
  // After trimming, "0123" and "123" are different ids, while " 123 " repeats "123" and is
  // dropped, so three ids are asked. Only 123 is answered, so 0123 and 7 are remembered as
  // missing.
  const std::vector<std::string> ids = {"0123", "123", " 123 ", "7"};
  EXPECT_EQ(ids_of(client.lookup(ids, "us").value()), std::vector<std::string>{"123"});
  EXPECT_EQ(queries(), std::vector<std::string>{"id=0123%2C123%2C7&country=us&entity=software"});

  // After 23 hours the missing markers still stand, so no new request is made.
  clock_->advance(23h);
  EXPECT_EQ(ids_of(client.lookup(ids, "us").value()), std::vector<std::string>{"123"});
  EXPECT_EQ(server_.requests().size(), 1u);

  // At 24 hours every entry has expired, and the whole batch is asked again.
  clock_->advance(1h);
  EXPECT_EQ(ids_of(client.lookup(ids, "us").value()), std::vector<std::string>{"123"});
  EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(AppleStoreClientTest, BadArgumentsSendNothing) {
  const AppleStoreClient client = make_client();
  EXPECT_EQ(client.lookup(std::vector<std::string>{"1", "12a"}, "us").error().message(),
            "invalid input: invalid app id '12a'");
  EXPECT_EQ(client.lookup(std::vector<std::string>{"1"}, "usa").error().message(),
            "invalid input: invalid country code 'usa'");
  // An empty id list yields an empty result without touching the server.
  EXPECT_EQ(client.lookup({}, "us").value(), std::vector<quor_core::AppSummary>{});
  EXPECT_EQ(client.search("  ", "us", 10).error().message(), "invalid input: search term is empty");
  EXPECT_EQ(client.search("x", "u", 10).error().message(),
            "invalid input: invalid country code 'u'");
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(AppleStoreClientTest, HttpFailuresKeepEarlierBatches) {
  // The first batch of 100 is answered; the second batch gets a 404.
  server_.on("GET", "/lookup", {{200, lookup_body(numbered(1, 100))}, {404}});
  const AppleStoreClient client = make_client();
  const auto missing = client.lookup(numbered(1, 150), "us");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(std::holds_alternative<AppleStoreError::NotFound>(missing.error().kind));
  EXPECT_EQ(missing.error().message(), "not found: lookup");
  // The apps of the answered batch stay cached even though the call as a whole failed.
  EXPECT_EQ(client.lookup_cache().size(), 100u);

  // A 429 with Retry-After stays a throttled HTTP error; it is not read as not-found.
  server_.on("GET", "/lookup", {{429, "", {{"Retry-After", "30"}}}});
  const auto throttled = client.lookup(numbered(500, 1), "us");
  ASSERT_FALSE(throttled);
  const auto* http = std::get_if<netkit::HttpError>(&throttled.error().kind);
  ASSERT_NE(http, nullptr);
  EXPECT_EQ(http->kind, netkit::HttpError::Kind::Throttled);
}

TEST_F(AppleStoreClientTest, SearchClampsTheLimitAndKeepsTheServiceOrder) {
  // Search answers use the same body format as lookups.
  server_.on("GET", "/search", {{200, lookup_body({"9", "3", "5"})}});
  const AppleStoreClient client = make_client();
  // A limit of 0 is raised to 1 and 500 is lowered to 200, as the queries show. The client cuts
  // the three answered ids down to the limit. The term is trimmed, and its space and '&' are
  // encoded.
  EXPECT_EQ(ids_of(client.search(" sleep & rest ", "DE", 0).value()),
            std::vector<std::string>{"9"});
  EXPECT_EQ(ids_of(client.search("sleep", "de", 500).value()),
            (std::vector<std::string>{"9", "3", "5"}));
  EXPECT_EQ(queries(),
            (std::vector<std::string>{"term=sleep+%26+rest&country=de&entity=software&limit=1",
                                      "term=sleep&country=de&entity=software&limit=200"}));
  // Search results are not cached.
  EXPECT_EQ(client.lookup_cache().size(), 0u);

  server_.on("GET", "/search", {{404}});
  // The not-found text names the trimmed term.
  EXPECT_EQ(client.search(" sleep ", "de", 10).error().message(), "not found: sleep");
}

TEST_F(AppleStoreClientTest, SerpCardsComeFromThePageThenFromOneLookup) {
  // 120 results: cards on the page for some, a lookup for the other leaders.
  std::vector<std::string> result_ids = numbered(1, 120);
  // Index 10 becomes a second "5", so id 11 drops out of the leaders.
  result_ids[10] = "5";  // a repeat among the leaders
  AppStoreSearchPage page;
  page.result_ids = result_ids;
  for (const std::string id : {"2", "5", "77"}) {
    page.cards[id] = card(id, "Card " + id);
  }
  std::vector<std::string> looked_up;
  // These are the leaders the lookup answers. Ids 2 and 5 have page cards, 11 is gone, and 20 is
  // asked but left unanswered.
  for (const std::string& id : numbered(1, 50)) {
    if (id != "2" && id != "5" && id != "11" && id != "20") looked_up.push_back(id);
  }
  server_.on("GET", "/lookup", {{200, lookup_body(looked_up)}});

  const AppleStoreClient client = make_client();
  const auto serp = assemble_app_store_serp(client, "us", page);
  ASSERT_TRUE(serp) << serp.error().message();
  EXPECT_EQ(serp->result_ids, result_ids);
  std::vector<std::string> expected_top;
  // The expected top list is the first 50 result ids without the unknown 20. It includes 5 twice,
  // at index 4 and index 10.
  for (int i = 0; i < 50; ++i) {
    const std::string& id = result_ids[i];
    if (id != "20") expected_top.push_back(id);
  }
  EXPECT_EQ(ids_of(serp->top), expected_top);
  EXPECT_EQ(serp->top[1].name, "Card 2");
  EXPECT_EQ(serp->top[10].name, "Card 5");
  EXPECT_EQ(serp->top[0].name, "App 1");
  ASSERT_EQ(server_.requests().size(), 1u);
  // A single lookup covers every leader without a card: it starts 1, 3, 4, 6, and 51, beyond the
  // leaders, is never asked.
  EXPECT_EQ(server_.requests()[0].query.find("id=1%2C3%2C4%2C6%2C"), 0u);
  EXPECT_EQ(server_.requests()[0].query.find("%2C51"), std::string::npos);

  // The page's cards, the unknown id 20 included, are now served without a request.
  EXPECT_EQ(ids_of(client.lookup(std::vector<std::string>{"77", "20", "2"}, "us").value()),
            (std::vector<std::string>{"77", "2"}));
  EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(AppleStoreClientTest, SerpLookupFailuresFailThePage) {
  AppStoreSearchPage page;
  // "1.5" is not all digits, so the whole page fails before any request. The card for 1 is cached
  // all the same.
  page.result_ids = {"1", "1.5"};
  page.cards["1"] = card("1", "One");
  const AppleStoreClient client = make_client();
  EXPECT_EQ(assemble_app_store_serp(client, "us", page).error().message(),
            "invalid input: invalid app id '1.5'");
  EXPECT_TRUE(client.lookup_cache().probe("us", "1"));
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(AppleStoreClientTest, ProductPagesAreReadFromTheWebBase) {
  // The product path is /web/{country}/app/id{id}.
  server_.on("GET", "/web/us/app/id333",
             {{200, "<html><h1>Focus <i>Timer</i></h1></html>", {{"Content-Type", "text/html"}}}});
  const AppleStoreClient client = make_client();
  // The id and country are trimmed and lower-cased. The language goes both into l= and into
  // Accept-Language, and the title is the heading text with its tags dropped.
  const auto listing = client.product_listing(" 333 ", "US", "en");
  ASSERT_TRUE(listing) << listing.error().message();
  EXPECT_EQ(listing->title, "Focus Timer");
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].query, "l=en");
  EXPECT_EQ(server_.requests()[0].header("Accept-Language"), "en");
  // This is the 50 the result-page test relies on for its leaders.
  EXPECT_EQ(client.search_card_limit(), 50u);

  // The unscripted id 334 ends as not-found, naming the id.
  EXPECT_EQ(client.product_listing("334", "us", "en").error().message(), "not found: 334");
}

// A search answer of two results: 11 with its card on the page, 12 without.
constexpr std::string_view kSearchAnswer = R"({
  "pageData": {"bubbles": [{"name": "software", "results": [{"id": "11"}, {"id": "12"}]}]},
  "storePlatformData": {"native-search-lockup": {"results": {"11": {"id": "11", "name": "Eleven"}}}}})";

TEST_F(AppleStoreClientTest, SearchPagesAskTheStorefrontOfTheMarket) {
  server_.on("GET", "/search-service/WebObjects/MZStore.woa/wa/search",
             {{200, std::string(kSearchAnswer)}});
  server_.on("GET", "/lookup", {{200, lookup_body({"12"})}});
  // The clock moves before the client is built, so checked_at is compared against a time other
  // than the clock's start.
  clock_->advance(5s);
  const AppleStoreClient client = make_client();
  // The market record supplies both the storefront header and the lookup country, and the phrase
  // is trimmed for the page.
  const auto page =
      client.search_page(*quor_core::find_market(quor_core::Store::Apple, "de"), " sleep & rest ");
  ASSERT_TRUE(page) << page.error().message();
  EXPECT_EQ(page->store, quor_core::Store::Apple);
  EXPECT_EQ(page->country, "de");
  EXPECT_EQ(page->phrase, "sleep & rest");
  EXPECT_EQ(page->result_ids, (std::vector<std::string>{"11", "12"}));
  // 11 takes its card from the answer's platform data. 12 has none there, so a follow-up lookup in
  // the market's country fetches it, which is the second request.
  EXPECT_EQ(ids_of(page->top), (std::vector<std::string>{"11", "12"}));
  EXPECT_EQ(page->checked_at, clock_->now());
  EXPECT_EQ(page->details, quor_core::DetailStats{});
  const auto searches = server_.requests();
  ASSERT_EQ(searches.size(), 2u);
  EXPECT_EQ(searches[0].query, "clientApplication=Software&media=software&term=sleep+%26+rest");
  EXPECT_EQ(searches[0].header("X-Apple-Store-Front"), "143443-4,29");
  EXPECT_EQ(searches[1].query, "id=12&country=de&entity=software");
}

TEST_F(AppleStoreClientTest, SearchPagesRefuseWhatCannotBeAskedBeforeAnyRequest) {
  const AppleStoreClient client = make_client();
  quor_core::MarketInfo no_storefront = *quor_core::find_market(quor_core::Store::Apple, "us");
  // Without a storefront id the search cannot be sent. The error has no invalid-input prefix.
  no_storefront.apple_storefront_id.reset();
  EXPECT_EQ(client.search_page(no_storefront, "sleep").error().message(), "no Apple storefront id");
  EXPECT_EQ(client.search_page(*quor_core::find_market(quor_core::Store::Apple, "us"), " \t")
                .error()
                .message(),
            "invalid input: search phrase is empty");
  // Neither refusal reaches the server.
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace store_apple
