/*
 * Pins the text of each PopularityError kind and the status changes StatusHolder makes from test
 * and fetch outcomes. It also pins the short status text stored for an account.
 */
#include <gtest/gtest.h>

#include "popularity/error.h"
#include "popularity/status.h"

namespace popularity {
namespace {

using namespace std::chrono_literals;

TEST(PopularityError, MessagesOfTheKinds) {
  const std::vector<std::pair<PopularityError, std::string>> cases = {
      {PopularityError::Upstream{503, "busy"}, "upstream error 503: busy"},
      {PopularityError::RateLimited{30s}, "rate limited (retry after Some(30s))"},
      {PopularityError::RateLimited{1500ms}, "rate limited (retry after Some(1.5s))"},
      {PopularityError::RateLimited{250ms}, "rate limited (retry after Some(250ms))"},
      {PopularityError::RateLimited{2500ns}, "rate limited (retry after Some(2.5µs))"},
      {PopularityError::RateLimited{7ns}, "rate limited (retry after Some(7ns))"},
      {PopularityError::RateLimited{}, "rate limited (retry after None)"},
      {PopularityError::NotConfigured{"x"}, "not configured: x"},
      {PopularityError::AuthFailed{"x"}, "authentication failed: x"},
      {PopularityError::Forbidden{"x"}, "forbidden: x"},
      {PopularityError::Network{"x"}, "network error: x"},
      {PopularityError::UnexpectedResponse{"x"}, "unexpected response: x"},
      {PopularityError::InvalidInput{"x"}, "invalid input: x"},
      {PopularityError::Unsupported{"x"}, "unsupported: x"},
      {PopularityError::Cancelled{}, "stopped"},
  };
  // Retry waits print with a unit that fits their size, for example 1500 ms as 1.5s, 2500 ns as
  // 2.5µs and 250 ms unchanged. A missing wait prints None, and Cancelled reads "stopped".
  for (const auto& [error, message] : cases) EXPECT_EQ(error.message(), message);
}

TEST(StatusHolder, StartsUnknownAndFollowsTestsAndFetches) {
  StatusHolder holder;
  EXPECT_EQ(holder.get(), ProviderStatus{});

  // record returns the status it stores. status_of turns an authentication failure into
  // NotConnected carrying the error's message. A null error in record_outcome means success and
  // gives Connected with the given name.
  EXPECT_EQ(holder.record(status_of(PopularityError::AuthFailed{"bad key"})),
            ProviderStatus{ProviderStatus::NotConnected{"authentication failed: bad key"}});
  holder.record_outcome(nullptr, "Apple Ads");
  EXPECT_EQ(holder.get(), ProviderStatus{ProviderStatus::Connected{"Apple Ads"}});

  // A refusal of the request, or a stop, says nothing of the connection.
  const PopularityError unsupported = PopularityError::Unsupported{"google play"};
  holder.record_outcome(&unsupported, "Apple Ads");
  EXPECT_EQ(holder.get(), ProviderStatus{ProviderStatus::Connected{"Apple Ads"}});
  const PopularityError stopped = PopularityError::Cancelled{};
  holder.record_outcome(&stopped, "Apple Ads");
  EXPECT_EQ(holder.get(), ProviderStatus{ProviderStatus::Connected{"Apple Ads"}});

  // Unlike the two errors above, a network error moves a connected holder to Failing with the
  // error's message.
  const PopularityError network = PopularityError::Network{"reset"};
  holder.record_outcome(&network, "Apple Ads");
  EXPECT_EQ(holder.get(), ProviderStatus{ProviderStatus::Failing{"network error: reset"}});
}

}  // namespace
}  // namespace popularity

namespace popularity {
namespace {

TEST(AccountStatusText, NamesEachOutcomeAsTheAccountKeepsIt) {
  const std::vector<std::pair<ProviderStatus, std::string>> cases = {
      {ProviderStatus{}, "untested"},
      {ProviderStatus{ProviderStatus::Connected{"ad account 42"}}, "ok"},
      {ProviderStatus{ProviderStatus::NotConnected{"HTTP 401"}}, "error: HTTP 401"},
      {ProviderStatus{ProviderStatus::Failing{"timeout"}}, "error: timeout"},
      {ProviderStatus{ProviderStatus::Failing{""}}, "error: "},
  };
  // Connected maps to "ok" whatever its detail. NotConnected and Failing both become "error: "
  // followed by their text, which may be empty.
  for (const auto& [status, text] : cases) EXPECT_EQ(account_status_text(status), text);
}

}  // namespace
}  // namespace popularity
