/*
 * Tests how store client failures become ApiErrors, and how StoreClients::lookup_app answers for
 * each store. Table-driven cases pass AppleStoreError and PlayError values through the two mapping
 * functions and compare code and message; none of them may carry an action. The lookup tests
 * script the fixture's local server with a list of answers per path, handed out in the order the
 * successive lookups expect. Country handling is checked as well: Play sends the market as a
 * lowercase language and an uppercase country, and it refuses an unknown market before any
 * request.
 */
#include "engine/core/store_clients.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "libs/engine/tests/store_fixture.h"
#include "libs/store-google/tests/play_pages.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using quor_core::Store;
using testing::StoreEngineTest;

// Only the two ApiError parts that the mapping tests compare.
struct Mapped {
  ErrorCode code;
  std::string message;
};

// Reduces an ApiError to its code and message, and fails the test if the error carries an action,
// since none of these mappings offers one.
Mapped mapped(const ApiError& error) {
  EXPECT_EQ(error.action, std::nullopt);
  return {error.code, error.message};
}

void expect_mapped(const Mapped& got, const Mapped& want) {
  EXPECT_EQ(got.code, want.code);
  EXPECT_EQ(got.message, want.message);
}

TEST(StoreErrorMapping, AppleKindsKeepTheClientText) {
  using E = store_apple::AppleStoreError;
  // Transport-level failures, built the way the HTTP client reports them; throttled takes a status
  // and a duration, here 429 and 60 s.
  const auto throttled = netkit::HttpError::throttled(429, 60s);
  const auto status = netkit::HttpError::status_error(500, "https://x/lookup?id=1");
  const auto offline = netkit::HttpError::unresolved("Could not resolve host: itunes.apple.com");
  const auto refused = netkit::HttpError::refused("Failed to connect");
  const auto too_large = netkit::HttpError::transport("too large", netkit::HttpError::Stage::Body);
  struct Case {
    E error;
    Mapped want;
  };
  // Throttling, HTTP status and oversized-body errors keep the client's own message. Errors the
  // client makes itself get fixed texts: structure changes name the step, and a missing storefront
  // reads the same whatever its code.
  const std::vector<Case> cases = {
      {E{throttled}, {ErrorCode::RateLimited, throttled.message()}},
      {E{status}, {ErrorCode::StoreError, status.message()}},
      // A store that was never reached is the connection's failure.
      {E{offline},
       {ErrorCode::NetworkError,
        "could not reach the App Store: transport error: Could not resolve host: "
        "itunes.apple.com"}},
      {E{refused},
       {ErrorCode::NetworkError,
        "could not reach the App Store: transport error: Failed to "
        "connect"}},
      {E{too_large}, {ErrorCode::StoreError, too_large.message()}},
      {E::structure("search", "missing pageData"),
       {ErrorCode::StoreError, "App Store response structure changed (search): missing pageData"}},
      {E::not_found("lookup"), {ErrorCode::NotFound, "not found: lookup"}},
      {E::invalid_input("limit must be 1..=200"),
       {ErrorCode::InvalidInput, "invalid input: limit must be 1..=200"}},
      {E{E::NoStorefront{"xx"}}, {ErrorCode::InvalidInput, "no Apple storefront id"}},
  };
  for (const Case& c : cases) {
    expect_mapped(mapped(apple_store_error_to_api_error(c.error)), c.want);
  }
}

TEST(StoreErrorMapping, PlayKindsKeepTheClientText) {
  using E = store_google::PlayError;
  // A 403 built as throttled still maps to RateLimited, so the error's kind decides, not the
  // status number.
  const auto throttled = netkit::HttpError::throttled(403, 120s);
  const auto timeout = netkit::HttpError::timeout("operation timed out");
  struct Case {
    E error;
    Mapped want;
  };
  const std::vector<Case> cases = {
      {E{throttled}, {ErrorCode::RateLimited, throttled.message()}},
      {E{timeout}, {ErrorCode::NetworkError, "could not reach Google Play: " + timeout.message()}},
      {E{E::NotFound{"com.gone"}},
       {ErrorCode::NotFound, "Google Play has no app or page for com.gone"}},
      {E{E::InvalidUrl{"ftp://x"}},
       {ErrorCode::InvalidInput, "not a Google Play app URL: ftp://x"}},
  };
  for (const Case& c : cases) {
    expect_mapped(mapped(play_store_error_to_api_error(c.error)), c.want);
  }
}

class LookupAppTest : public StoreEngineTest {};

TEST_F(LookupAppTest, AppStoreGivesTheRecordOfTheIdExactlyAsAsked) {
  // A lookup body with one software result. The later scripted answers are an empty result list
  // and an HTML page that cannot be parsed as JSON.
  const std::string one_app =
      R"({"resultCount": 1, "results": [{"wrapperType": "software", "trackId": 456, )"
      R"("trackName": "App 456", "userRatingCount": 7}]})";
  // Only three requests reach the server. The " 456" lookup is answered from the record cached by
  // the first one, so "123" gets the empty list and "789" gets the HTML page.
  server.on(
      "GET", "/lookup",
      {{200, one_app}, {200, R"({"resultCount": 0, "results": []})"}, {200, "<html>busy</html>"}});
  const StoreClients& clients = engine_->store_clients();

  auto found = clients.lookup_app(Store::Apple, "456", "US");
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_EQ(found->name, "App 456");
  EXPECT_EQ(found->rating_count, 7u);
  // The cached record has the trimmed id: an id with a blank is not it.
  auto blank = clients.lookup_app(Store::Apple, " 456", "us");
  ASSERT_FALSE(blank);
  // The message keeps the id as given, blank included, which is why it shows two spaces.
  expect_mapped(mapped(blank.error()), {ErrorCode::NotFound, "App Store app  456 not found"});

  auto unknown = clients.lookup_app(Store::Apple, "123", "us");
  ASSERT_FALSE(unknown);
  expect_mapped(mapped(unknown.error()), {ErrorCode::NotFound, "App Store app 123 not found"});

  // An unparseable body maps to StoreError, not to NotFound.
  auto unreadable = clients.lookup_app(Store::Apple, "789", "us");
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().code, ErrorCode::StoreError);
  EXPECT_TRUE(unreadable.error().message.starts_with("App Store response structure changed ("))
      << unreadable.error().message;
}

TEST_F(LookupAppTest, GooglePlayReadsTheDetailsPageInTheMarketLanguage) {
  // A details page rendered by the Play test helpers for this package, with a developer and a
  // short description filled in.
  store_google::testing::App app{"com.some.app", "Some App"};
  app.developer = "Dev";
  app.short_description = "Short";
  // Answered in turn: the details page for com.some.app, then 404 for com.gone, then 429 for
  // com.busy.
  server.on("GET", std::string(testing::kPlayDetailsPath),
            {{200, store_google::testing::details_page(app)}, {404}, {429}});
  const StoreClients& clients = engine_->store_clients();

  auto card = clients.lookup_app(Store::Google, "com.some.app", "DE");
  ASSERT_TRUE(card) << card.error().message;
  EXPECT_EQ(card->name, "Some App");
  EXPECT_EQ(card->developer, "Dev");
  // Market "DE" becomes hl=de and gl=DE in the first details request.
  EXPECT_EQ(requests_to(testing::kPlayDetailsPath).at(0).query, "id=com.some.app&hl=de&gl=DE");

  auto gone = clients.lookup_app(Store::Google, "com.gone", "us");
  ASSERT_FALSE(gone);
  expect_mapped(mapped(gone.error()),
                {ErrorCode::NotFound, "Google Play has no app or page for com.gone"});
  auto throttled = clients.lookup_app(Store::Google, "com.busy", "us");
  ASSERT_FALSE(throttled);
  // The 429 answer is throttling, so the code is RateLimited whatever the message says.
  EXPECT_EQ(throttled.error().code, ErrorCode::RateLimited);
}

TEST_F(LookupAppTest, GooglePlayRefusesACountryOutsideItsMarketsWithoutARequest) {
  // The refusal message quotes the market as given, surrounding blanks included.
  auto refused = engine_->store_clients().lookup_app(Store::Google, "com.some.app", " cn ");
  ASSERT_FALSE(refused);
  expect_mapped(mapped(refused.error()), {ErrorCode::InvalidInput, "unknown market \" cn \""});
  // The market is refused before any network use, so the server saw no request.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace engine
