#pragma once

// The system's one handle on the public App Store services: lookups of app
// ids (cached for a day), the iTunes search, the App Store's own search
// result page and the public product pages.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/app_summary.h"
#include "quor-core/markets.h"
#include "quor-core/metrics/listing.h"
#include "quor-core/serp_page.h"
#include "store-apple/apple_store_error.h"
#include "store-apple/lookup_cache.h"
#include "store-http/paced_client.h"

namespace store_apple {

// Origins of the three services, without a trailing slash. The product
// always uses the defaults; tests point the client at a local server.
struct AppleStoreBases {
  std::string search = "https://search.itunes.apple.com";  // App Store search web service
  std::string lookup = "https://itunes.apple.com";         // iTunes lookup and search
  std::string web = "https://apps.apple.com";              // public product pages
};

// Copies share the HTTP client and the lookup cache.
class AppleStoreClient {
 public:
  static constexpr std::chrono::seconds kLookupTtl{86'400};
  static constexpr std::size_t kLookupBatchSize = 100;
  static constexpr std::size_t kLookupCacheCapacity = 20'000;
  static constexpr std::size_t kSearchCardLimit = 50;
  static constexpr std::uint32_t kMaxSearchLimit = 200;

  explicit AppleStoreClient(store_http::PacedHttpClient http, AppleStoreBases bases = {});

  // The cards of the ids that exist in `country`, in the order of the
  // trimmed, de-duplicated ids; unknown ids are left out. Fresh cached
  // answers are served without a request, the rest is asked for in batches.
  std::expected<std::vector<quor_core::AppSummary>, AppleStoreError> lookup(
      std::span<const std::string> app_ids, std::string_view country) const;

  // At most `limit` (1 to 200) apps the iTunes search finds for `term`, in
  // its order. Not cached.
  std::expected<std::vector<quor_core::AppSummary>, AppleStoreError> search(
      std::string_view term, std::string_view country, std::uint32_t limit) const;

  // The App Store search result page of the trimmed `phrase` in `market`, as
  // an iPhone in the market's storefront sees it, with the cards of its
  // leading results (see assemble_app_store_serp). A blank phrase and a
  // market without a storefront fail before any request.
  std::expected<quor_core::SerpPage, AppleStoreError> search_page(
      const quor_core::MarketInfo& market, std::string_view phrase,
      std::stop_token stop = {}) const;

  // The name, subtitle and description of the public product page of
  // `app_id` in `country`, read in `locale` (see parse_app_store_page).
  std::expected<quor_core::Listing, AppleStoreError> product_listing(std::string_view app_id,
                                                                     std::string_view country,
                                                                     std::string_view locale) const;

  std::size_t search_card_limit() const { return kSearchCardLimit; }
  AppleLookupCache& lookup_cache() const { return *cache_; }

 private:
  // Requests one batch of ids and caches every answer, the ids the store
  // did not return as missing.
  std::expected<AppsById, AppleStoreError> fetch_batch(std::span<const std::string> batch,
                                                       const std::string& country) const;

  store_http::PacedHttpClient http_;
  AppleStoreBases bases_;
  std::shared_ptr<AppleLookupCache> cache_;
};

}  // namespace store_apple
