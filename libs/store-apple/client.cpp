/*
 * Implements the App Store client. Each public method normalizes its arguments first, sends a
 * paced request under the source of its service, and maps HTTP failures through
 * apple_error_from_http. lookup splits ids into cache hits and misses and fetches the misses in
 * batches via fetch_batch, which fills the shared cache. It then rebuilds the answer in the
 * caller's order.
 */
#include "store-apple/client.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "quor-core/try.h"
#include "store-apple/arguments.h"
#include "store-apple/itunes_results.h"
#include "store-apple/product_page.h"
#include "store-apple/search_page.h"
#include "store-apple/serp.h"

namespace store_apple {
namespace {

// The pacing sources of the three services.
constexpr std::string_view kItunesSource = "apple-itunes";
constexpr std::string_view kSearchSource = "apple-search";
constexpr std::string_view kWebSource = "apple-web";

// The platform part of the storefront header: the iPhone App Store.
constexpr int kStoreFrontPlatform = 29;
// The language part of the storefront header when the market names none.
constexpr std::uint32_t kDefaultLanguage = 1;

// Builds the comma-separated id list of one lookup request: {"1","2"} gives "1,2".
std::string join_ids(std::span<const std::string> ids) {
  std::string joined;
  for (const std::string& id : ids) {
    if (!joined.empty()) joined += ',';
    joined += id;
  }
  return joined;
}

}  // namespace

AppleStoreClient::AppleStoreClient(store_http::PacedHttpClient http, AppleStoreBases bases)
    : http_(std::move(http)),
      bases_(std::move(bases)),
      cache_(std::make_shared<AppleLookupCache>(http_.clock(), kLookupCacheCapacity, kLookupTtl)) {}

std::expected<std::vector<quor_core::AppSummary>, AppleStoreError> AppleStoreClient::lookup(
    std::span<const std::string> app_ids, std::string_view country) const {
  const std::string code = TRY(normalize_country_code(country));
  const std::vector<std::string> ids = TRY(collect_unique_app_ids(app_ids));

  // The keys are views into `ids`, which lives until the end of the call.
  std::unordered_map<std::string_view, CachedLookup> hits;
  std::vector<std::string> misses;
  for (const std::string& id : ids) {
    // A hit may carry no app, since the cache also records ids the store did not return. Those are
    // answered without a request as well.
    if (auto hit = cache_->probe(code, id)) {
      hits.emplace(id, std::move(*hit));
    } else {
      misses.push_back(id);
    }
  }

  AppsById fetched;
  const std::span<const std::string> pending(misses);
  // With 250 misses the batches are [0,100), [100,200) and [200,250); the min keeps the last
  // subspan in range.
  for (std::size_t start = 0; start < pending.size(); start += kLookupBatchSize) {
    const auto batch = pending.subspan(start, std::min(kLookupBatchSize, pending.size() - start));
    // A failing batch ends the whole lookup with its error, although earlier batches have already
    // been cached.
    for (auto& [id, app] : TRY(fetch_batch(batch, code)))
      fetched.insert_or_assign(id, std::move(app));
  }

  std::vector<quor_core::AppSummary> apps;
  // Walking the de-duplicated ids keeps the input order. Ids cached as missing, or absent from
  // every batch answer, are left out.
  for (const std::string& id : ids) {
    if (const auto hit = hits.find(id); hit != hits.end()) {
      // Moving out is fine because ids are unique, so each hit is read once.
      if (hit->second.app) apps.push_back(std::move(*hit->second.app));
    } else if (const auto found = fetched.find(id); found != fetched.end()) {
      apps.push_back(found->second);
    }
  }
  return apps;
}

std::expected<AppsById, AppleStoreError> AppleStoreClient::fetch_batch(
    std::span<const std::string> batch, const std::string& country) const {
  const netkit::HttpRequest request = netkit::HttpRequest(bases_.lookup + "/lookup")
                                          .with_query("id", join_ids(batch))
                                          .with_query("country", country)
                                          .with_query("entity", "software");
  const auto response = http_.send(kItunesSource, request);
  // A 404 names "lookup" rather than the ids, giving "not found: lookup".
  if (!response) return std::unexpected(apple_error_from_http(response.error(), "lookup"));
  std::vector<quor_core::AppSummary> apps = TRY(parse_itunes_results(response->body));

  AppsById found;
  for (quor_core::AppSummary& app : apps) {
    cache_->insert(country, app.id, app);
    add_by_id(found, std::move(app));
  }
  // The ids of this batch that the store left out of its answer are recorded in the cache as
  // missing.
  cache_->insert_missing(country, batch, found);
  return found;
}

std::expected<std::vector<quor_core::AppSummary>, AppleStoreError> AppleStoreClient::search(
    std::string_view term, std::string_view country, std::uint32_t limit) const {
  const std::string trimmed = TRY(ensure_arg_not_empty(term, "search term"));
  const std::string code = TRY(normalize_country_code(country));
  // A limit of 0 becomes 1, and 500 becomes 200.
  const std::uint32_t clamped = std::clamp<std::uint32_t>(limit, 1, kMaxSearchLimit);
  const netkit::HttpRequest request = netkit::HttpRequest(bases_.lookup + "/search")
                                          .with_query("term", trimmed)
                                          .with_query("country", code)
                                          .with_query("entity", "software")
                                          .with_query("limit", std::to_string(clamped));
  const auto response = http_.send(kItunesSource, request);
  if (!response) return std::unexpected(apple_error_from_http(response.error(), trimmed));
  std::vector<quor_core::AppSummary> apps = TRY(parse_itunes_results(response->body));
  // The result is cut to the clamped count in case the service returns more than asked.
  if (apps.size() > clamped) apps.resize(clamped);
  return apps;
}

std::expected<quor_core::SerpPage, AppleStoreError> AppleStoreClient::search_page(
    const quor_core::MarketInfo& market, std::string_view phrase, std::stop_token stop) const {
  // The storefront is checked before the phrase and the country, so such a market fails with
  // NoStorefront even when those are also bad.
  if (!market.apple_storefront_id) {
    return std::unexpected(AppleStoreError{AppleStoreError::NoStorefront{market.country}});
  }
  const std::string term = TRY(ensure_arg_not_empty(phrase, "search phrase"));
  const std::string country = TRY(normalize_country_code(market.country));
  netkit::HttpRequest request =
      netkit::HttpRequest(bases_.search + "/WebObjects/MZStore.woa/wa/search")
          .with_query("clientApplication", "Software")
          .with_query("media", "software")
          .with_query("term", term);
  // For storefront 100 with no language id, the header reads "100-1,29".
  request.headers.emplace_back(
      "X-Apple-Store-Front",
      fmt::format("{}-{},{}", *market.apple_storefront_id,
                  market.apple_language_id.value_or(kDefaultLanguage), kStoreFrontPlatform));
  auto response = http_.send(kSearchSource, request, stop);
  if (!response) return std::unexpected(apple_error_from_http(std::move(response).error(), term));
  AppStoreSearchPage parsed = TRY(parse_app_store_search(response->body));
  quor_core::SerpPage page = TRY(assemble_app_store_serp(*this, country, std::move(parsed)));
  // The phrase and checked_at are set after assembly, so they replace whatever the assembler
  // filled in.
  page.phrase = term;
  page.checked_at = http_.clock()->now();
  return page;
}

std::expected<quor_core::Listing, AppleStoreError> AppleStoreClient::product_listing(
    std::string_view app_id, std::string_view country, std::string_view locale) const {
  // A single id still goes through collect_unique_app_ids, which trims it and checks its digits: "
  // 42 " becomes "42".
  const std::string ids[] = {std::string(app_id)};
  const std::string id = TRY(collect_unique_app_ids(ids)).front();
  const std::string code = TRY(normalize_country_code(country));
  netkit::HttpRequest request =
      netkit::HttpRequest(fmt::format("{}/{}/app/id{}", bases_.web, code, id))
          .with_query("l", std::string(locale));
  request.headers.emplace_back("Accept-Language", std::string(locale));
  auto response = http_.send(kWebSource, request);
  if (!response) return std::unexpected(apple_error_from_http(std::move(response).error(), id));
  return parse_app_store_page(response->body, id, locale);
}

}  // namespace store_apple
