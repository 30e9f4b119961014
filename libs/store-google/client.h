#pragma once

// The Google Play client: search and details pages of the Play web host,
// read through their data blocks, paced as "google-play" in the shared
// limiter, with a one-day cache of details pages and the PlayCache of app
// details and texts. Copies share the caches; built once, then only read.
#include <expected>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "quor-core/app_summary.h"
#include "quor-core/markets.h"
#include "quor-core/serp_page.h"
#include "store-google/app_card.h"
#include "store-google/detail_counts.h"
#include "store-google/details_storage.h"
#include "store-google/play_cache.h"
#include "store-google/play_config.h"
#include "store-google/play_error.h"
#include "store-google/ttl_cache.h"
#include "store-http/paced_client.h"

namespace store_google {

class GooglePlayClient {
 public:
  // The default configuration, memory caches only.
  explicit GooglePlayClient(store_http::PacedHttpClient http);
  // Registers `config.policy` for "google-play" in the shared limiter,
  // replacing the policy of any client built before. `store` may be null.
  static GooglePlayClient with_config(store_http::PacedHttpClient http, PlayConfig config,
                                      std::shared_ptr<DetailsStorage> store);

  const PlayConfig& config() const { return config_; }
  PlayCache& cache() const { return *cache_; }
  // Card details served by the caches and fetched, counted by
  // merge_play_card_details.
  DetailCounts& detail_counts() const { return *detail_counts_; }
  const store_http::PacedHttpClient& http() const { return http_; }

  // The cards of the search page for `phrase`, in page order. Throttling is
  // returned, never waited out.
  std::expected<std::vector<quor_core::AppSummary>, PlayError> search(
      std::string_view phrase, std::string_view country, std::string_view language,
      std::stop_token stop = {}) const;

  // Reads the details page of `package` and writes both caches under it.
  // A 404 is NotFound.
  std::expected<PlayAppDetails, PlayError> fetch_details(std::string_view package,
                                                         std::string_view country,
                                                         std::string_view language,
                                                         std::stop_token stop = {}) const;

  // fetch_details, unless the page was read within the page time to live.
  std::expected<PlayAppDetails, PlayError> app_details(std::string_view package,
                                                       std::string_view country,
                                                       std::string_view language,
                                                       std::stop_token stop = {}) const;

  // The search page of `phrase` in `market`, asked in the market's search
  // language, its cards completed from the caches only (no details request;
  // see merge_play_card_details).
  std::expected<quor_core::SerpPage, PlayError> search_page(const quor_core::MarketInfo& market,
                                                            std::string_view phrase,
                                                            std::stop_token stop = {}) const;

 private:
  // (package, country, language)
  using PageKey = std::tuple<std::string, std::string, std::string>;
  using PageCache = TtlCache<PageKey, PlayAppDetails>;

  GooglePlayClient(store_http::PacedHttpClient http, PlayConfig config,
                   std::shared_ptr<DetailsStorage> store);

  std::string page_url(std::string_view path) const;

  PlayConfig config_;
  store_http::PacedHttpClient http_;
  std::shared_ptr<PageCache> pages_;
  std::shared_ptr<PlayCache> cache_;
  std::shared_ptr<DetailCounts> detail_counts_ = std::make_shared<DetailCounts>();
};

}  // namespace store_google
