#pragma once

// The Apple Ads API client behind the Apple Ads popularity provider: an
// access token from Apple's OAuth endpoint (client-credentials grant with a
// signed client secret), the ad account every query names, and the weekly
// search-term popularity of a storefront. Shared by reference count; every
// operation may run on several threads at once. A `stop` ends an
// operation's waits and requests: PopularityError::Cancelled.
#include <chrono>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "popularity/apple_ads/records.h"
#include "popularity/error.h"
#include "popularity/http/access_tokens.h"
#include "popularity/http/provider_http.h"

namespace popularity::apple_ads {

inline constexpr std::chrono::milliseconds kAppleAdsPacing{250};

// The credentials as the client uses them, with its endpoints and tuning.
struct AppleAdsSettings {
  std::string client_id;                  // trimmed, not blank
  std::string team_id;                    // trimmed, not blank
  std::string key_id;                     // trimmed, not blank
  std::string private_key_pem;            // as the user pasted it
  std::optional<std::uint64_t> org_id{};  // the ad account, when the user named one
  std::string token_url{"https://appleid.apple.com/auth/oauth2/token"};
  std::string api_base_url{"https://api.searchads.apple.com/v1"};  // trailing "/" ignored
  std::chrono::seconds client_secret_lifetime{86400};
  std::size_t phrases_per_request = 100;
  std::uint32_t page_size = 1000;  // rows per page of a query
  std::uint32_t weeks = 4;         // complete weeks a query covers
};

class AppleAdsClient {
 public:
  AppleAdsClient(AppleAdsSettings settings, http::ProviderHttp http);

  // The cached token while it is usable, else a new one. Concurrent callers
  // wait for one refresh and share its token.
  std::expected<std::string, PopularityError> access_token(std::stop_token stop = {}) const;
  // Forgets the cached token; the API answered 401 to it.
  void clear_token() const;

  // The configured ad account, else the only one the API user may reach
  // (listed once, then kept).
  std::expected<std::uint64_t, PopularityError> ad_account_id(std::stop_token stop = {}) const;

  // Every weekly row Apple reports for `phrases` in the storefront of
  // `country` over the complete weeks before `today`, unmerged. No phrases
  // send nothing.
  std::expected<std::vector<SearchTermRow>, PopularityError> search_term_popularity(
      std::string_view country, std::span<const std::string> phrases, std::chrono::sys_days today,
      std::stop_token stop = {}) const;

  const quor_core::Clock& clock() const { return *http_.pacer->clock(); }

 private:
  enum class Method { Get, Post };

  std::expected<http::FreshToken, PopularityError> request_token(std::stop_token stop) const;
  // One API call with the bearer token, repeated once with a new token after
  // a 401; the body of a 2xx reply, cleared of the key and the token.
  std::expected<std::string, PopularityError> api_request(Method method, std::string_view path,
                                                          std::optional<std::uint64_t> ad_account,
                                                          std::optional<std::string> json_body,
                                                          std::stop_token stop) const;

  const AppleAdsSettings settings_;
  const http::ProviderHttp http_;
  mutable http::AccessTokens token_;
  mutable std::mutex account_mutex_;  // never held across a request
  mutable std::optional<std::uint64_t> ad_account_;
};

}  // namespace popularity::apple_ads
