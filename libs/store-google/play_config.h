#pragma once

// Configuration of the Google Play client.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "quor-core/text/generic_words.h"
#include "store-http/rate_limiter.h"

namespace store_google {

// The Google Play web host. Store links of cards always point here, whatever
// base address the client asks.
inline constexpr std::string_view kPlayWebHost = "play.google.com";
inline constexpr std::string_view kPlayWebOrigin = "https://play.google.com";

// The request source of every Play request in the shared RateLimiter.
inline constexpr std::string_view kPlaySource = "google-play";

struct PlayConfig {
  // Base of every request; trailing "/" are ignored.
  std::string base_url{kPlayWebOrigin};
  // How long a read details page is served again (GooglePlayClient::app_details).
  std::chrono::nanoseconds page_ttl = std::chrono::hours(24);
  // How long app details and texts count as fresh (PlayCache).
  std::chrono::nanoseconds cache_ttl = std::chrono::hours(24 * 7);
  store_http::HostPolicy policy{0.35, std::chrono::seconds(2), std::chrono::milliseconds(1400)};
  // How many leading cards of a search page are considered for details.
  std::size_t details_limit = 30;
  // Words that do not make a card match a phrase (the scoring tables'
  // generic words); none by default.
  quor_core::GenericWords generic_words;
  // Most entries of each in-memory cache; 0 counts as 1.
  std::size_t capacity = 5000;
};

}  // namespace store_google
