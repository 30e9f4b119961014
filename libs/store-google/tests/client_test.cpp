/*
 * Tests GooglePlayClient against the fake Play host from PlayServerTest: how search and details
 * requests are built, how failures are reported, and which caches a fetch fills. Each test counts
 * the requests that reached a path, so a cache hit shows up as a missing request. The manual clock
 * moves the details page cache past its one-day life. The last test reads the limiter of the
 * shared paced HTTP client to see what pacing client construction sets for kPlaySource.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "libs/store-google/tests/play_fixture.h"
#include "libs/store-google/tests/play_pages.h"
#include "store-google/client.h"

namespace store_google {
namespace {

using namespace std::chrono_literals;
using testing::App;

class PlayClientTest : public testing::PlayServerTest {
 protected:
  // The page's card id, "com.page.app", differs from the packages the tests ask for, so the id
  // used as a cache key can be told apart from the id read from the page.
  std::string details_page() const {
    App app{"com.page.app", "Page App"};
    app.developer = "Dev";
    return testing::details_page(app);
  }
};

TEST_F(PlayClientTest, SearchSendsThePhraseAndReadsTheCards) {
  server_.on("GET", "/store/search",
             {{200, testing::search_page({{{}, {{"com.a.b", "A"}, {"com.c.d", "C"}}}})}});
  PlayConfig config;
  // Extra slashes on the base URL still lead to /store/search.
  config.base_url = server_.base_url() + "//";
  auto cards = make_client(config).search("photo editor&more", "us", "en-GB");
  ASSERT_TRUE(cards) << cards.error().message();
  ASSERT_EQ(cards->size(), 2u);
  EXPECT_EQ((*cards)[1].id, "com.c.d");
  const auto requests = requests_to("/store/search");
  ASSERT_EQ(requests.size(), 1u);
  // The phrase is form-encoded (space as '+', '&' as %26), c=apps is added, the language goes out
  // as given and the country is uppercased.
  EXPECT_EQ(requests[0].query, "q=photo+editor%26more&c=apps&hl=en-GB&gl=US");
}

TEST_F(PlayClientTest, SearchFailuresComeBackUnretriedAndNamed) {
  // First a 429 and then a consent page; the single recorded request for the throttled call shows
  // it was not retried.
  server_.on("GET", "/store/search", {{429}, {200, testing::consent_page()}});
  const GooglePlayClient client = make_client();
  auto throttled = client.search("x", "de", "de");
  ASSERT_FALSE(throttled);
  EXPECT_TRUE(throttled.error().is_throttled());
  EXPECT_EQ(requests_to("/store/search").size(), 1u);
  EXPECT_EQ(client.search("x", "de", "de").error().message(),
            "Google Play parse error: no AF_initDataCallback data blocks found in search page "
            "(consent/captcha page or markup change)");
}

TEST_F(PlayClientTest, FetchDetailsWritesBothCachesUnderThePackageAskedFor) {
  server_.on("GET", "/store/apps/details", {{200, details_page()}});
  const GooglePlayClient client = make_client();
  auto details = client.fetch_details("com.asked.for", "us", "EN");
  ASSERT_TRUE(details) << details.error().message();
  // The card keeps the page's id, while both caches below are keyed by the package asked for.
  EXPECT_EQ(details->card.id, "com.page.app");
  EXPECT_EQ(requests_to("/store/apps/details")[0].query, "id=com.asked.for&hl=EN&gl=US");
  const std::vector<std::string> asked = {"com.asked.for"};
  EXPECT_EQ(client.cache().lookup_details(asked).at("com.asked.for").developer, "Dev");
  // Stored under language "EN" and found with "en".
  EXPECT_EQ(client.cache().lookup_fresh(asked, "en").at("com.asked.for").name, "Page App");
  // The details page cache holds it too: no second request.
  EXPECT_TRUE(client.app_details("com.asked.for", "us", "EN"));
  EXPECT_EQ(requests_to("/store/apps/details").size(), 1u);
}

TEST_F(PlayClientTest, AppDetailsReadsAPageOncePerDayAndLanguage) {
  server_.on("GET", "/store/apps/details", {{200, details_page()}});
  const GooglePlayClient client = make_client();
  ASSERT_TRUE(client.app_details("com.a.b", "US", "en"));
  // "US" and "us" share one cache entry; a different language or a day later each cost a new
  // request.
  ASSERT_TRUE(client.app_details("com.a.b", "us", "en"));
  EXPECT_EQ(requests_to("/store/apps/details").size(), 1u);
  ASSERT_TRUE(client.app_details("com.a.b", "us", "de"));
  EXPECT_EQ(requests_to("/store/apps/details").size(), 2u);
  clock_->advance(24h);
  ASSERT_TRUE(client.app_details("com.a.b", "us", "en"));
  EXPECT_EQ(requests_to("/store/apps/details").size(), 3u);
}

TEST_F(PlayClientTest, DetailsFailuresCacheNothing) {
  // A 404 reads as a missing app, a consent page as a parse error, and every call goes back to the
  // server, so no failure is kept in the page cache or the details cache.
  server_.on("GET", "/store/apps/details", {{404}, {200, testing::consent_page()}});
  const GooglePlayClient client = make_client();
  EXPECT_EQ(client.app_details("com.gone.app", "us", "en").error().message(),
            "Google Play has no app or page for com.gone.app");
  EXPECT_EQ(client.app_details("com.gone.app", "us", "en").error().message(),
            "Google Play parse error: no AF_initDataCallback data blocks found in details page "
            "(consent/captcha page or markup change)");
  EXPECT_FALSE(client.app_details("com.gone.app", "us", "en"));
  EXPECT_EQ(requests_to("/store/apps/details").size(), 3u);
  EXPECT_TRUE(client.cache().lookup_details(std::vector<std::string>{"com.gone.app"}).empty());
}

TEST_F(PlayClientTest, TheLastClientBuiltSetsThePlayPacing) {
  // Built directly, so it keeps the real Play origin instead of the fake host.
  const GooglePlayClient defaults(http_);
  EXPECT_EQ(defaults.config().base_url, "https://play.google.com");
  const std::chrono::duration<double> estimate = http_.limiter().interval_estimate(kPlaySource);
  // The default configuration leaves an interval estimate of 2.35s; building a client with the
  // slow 5s policy then changes the same shared limiter to 5s.
  EXPECT_NEAR(estimate.count(), 2.35, 1e-6);
  PlayConfig slow;
  slow.policy = {0.0, 5s, 5s};
  make_client(slow);
  EXPECT_EQ(http_.limiter().interval_estimate(kPlaySource), 5s);
}

}  // namespace
}  // namespace store_google
