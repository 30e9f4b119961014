/*
 * Fetches one search results page from either store and returns it as a FetchedSerp with its
 * request counts. search_store_page picks the store. The App Store path checks the market and
 * phrase before any request, builds the search request with a storefront header, then parses and
 * assembles the page into a snapshot stamped with the engine's clock. The Google Play path leaves
 * the whole fetch to the Play client and copies its detail statistics. Store errors become
 * ApiError at each step.
 */
#include "engine/workflows/rank_check_page.h"

#include <fmt/format.h>

#include <chrono>
#include <string>
#include <utility>

#include "engine/args.h"
#include "netkit/http_request.h"
#include "quor-core/try.h"
#include "store-apple/arguments.h"
#include "store-apple/search_page.h"
#include "store-apple/serp.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using store_apple::AppleStoreError;

// Passed as the first argument of each App Store search request sent through the HTTP client.
constexpr std::string_view kAppleSearchSource = "apple-search";
// The platform part of the storefront header: the iPhone App Store.
constexpr int kStoreFrontPlatform = 29;
// Used when the market gives no Apple language id.
constexpr std::uint32_t kDefaultAppleLanguage = 1;

// Turns a store-apple failure into an ApiError and moves a value through as it is.
template <typename T>
std::expected<T, ApiError> or_apple_failure(std::expected<T, AppleStoreError> result) {
  if (!result) return std::unexpected(apple_store_error_to_api_error(std::move(result).error()));
  return *std::move(result);
}

struct AppleQuery {
  std::uint32_t storefront = 0;
  std::uint32_t language = kDefaultAppleLanguage;
  std::string country;  // normalised
  std::string phrase;   // trimmed
};

// Every check that needs no request.
std::expected<AppleQuery, ApiError> apple_query(std::string_view country, std::string_view phrase) {
  const quor_core::MarketInfo* market = TRY(parse_market_arg(quor_core::Store::Apple, country));
  // A market without a storefront id fails as invalid input, before any request is made.
  if (!market->apple_storefront_id) {
    return std::unexpected(ApiError::invalid_input("no Apple storefront id"));
  }
  AppleQuery query;
  query.storefront = *market->apple_storefront_id;
  query.language = market->apple_language_id.value_or(kDefaultAppleLanguage);
  // The phrase and country sent are the ones returned by store-apple's own checks, not the raw
  // arguments.
  query.phrase = TRY(or_apple_failure(store_apple::ensure_arg_not_empty(phrase, "search phrase")));
  query.country = TRY(or_apple_failure(store_apple::normalize_country_code(country)));
  return query;
}

netkit::HttpRequest apple_search_request(const store_apple::AppleStoreClient& client,
                                         const AppleQuery& query) {
  auto request = netkit::HttpRequest(client.search_base() + "/WebObjects/MZStore.woa/wa/search")
                     .with_query("clientApplication", "Software")
                     .with_query("media", "software")
                     .with_query("term", query.phrase);
  // The header joins storefront, language and platform; with storefront 100 and language 1 it
  // reads "100-1,29".
  request.headers.emplace_back(
      "X-Apple-Store-Front",
      fmt::format("{}-{},{}", query.storefront, query.language, kStoreFrontPlatform));
  return request;
}

std::expected<FetchedSerp, ApiError> search_app_store(const Engine& engine,
                                                      std::string_view country,
                                                      std::string_view phrase,
                                                      std::stop_token stop) {
  const AppleQuery query = TRY(apple_query(country, phrase));
  const store_apple::AppleStoreClient& client = engine.store_clients().apple;
  // The stop token goes into the request, so a stop can end the wait for the response.
  auto response = client.http().send(kAppleSearchSource, apple_search_request(client, query), stop);
  if (!response) {
    // An HTTP failure is mapped together with the phrase before it becomes an ApiError.
    return std::unexpected(apple_store_error_to_api_error(
        store_apple::apple_error_from_http(std::move(response).error(), query.phrase)));
  }
  auto page = TRY(or_apple_failure(store_apple::parse_app_store_search(response->body)));
  auto serp = TRY(or_apple_failure(
      store_apple::assemble_app_store_serp(client, query.country, std::move(page))));

  repos::SerpSnapshot snapshot;
  snapshot.store = quor_core::Store::Apple;
  snapshot.country = query.country;
  snapshot.phrase = query.phrase;
  snapshot.result_ids = std::move(serp.result_ids);
  snapshot.top = std::move(serp.top);
  snapshot.checked_at = engine.clock().now();
  // The day is checked_at floored to whole days: a check at 23:30 stays on that day, while one at
  // 00:10 falls on the next.
  snapshot.day = storage::Day(std::chrono::floor<std::chrono::days>(snapshot.checked_at));
  // An App Store search counts as one search, with no detail fetches.
  return FetchedSerp{std::move(snapshot), {.searches = 1}};
}

std::expected<FetchedSerp, ApiError> search_google_play(const Engine& engine,
                                                        std::string_view country,
                                                        std::string_view phrase,
                                                        std::stop_token stop) {
  const quor_core::MarketInfo* market = TRY(parse_market_arg(quor_core::Store::Google, country));
  // The country is passed on as given, together with the market's search language;
  // parse_market_arg only validates it and supplies that language.
  auto page =
      engine.store_clients().google.search_serp(country, market->search_language, phrase, stop);
  if (!page) return std::unexpected(play_store_error_to_api_error(std::move(page).error()));
  const store_google::DetailStats& details = page->stats;
  // One search, plus the Play client's fetched, cached and pending detail counts in FetchedSerp's
  // field order.
  return FetchedSerp{std::move(page->snapshot),
                     {1, details.fetched, details.cached, details.pending}};
}

}  // namespace

std::expected<FetchedSerp, ApiError> search_store_page(const Engine& engine, quor_core::Store store,
                                                       std::string_view country,
                                                       std::string_view phrase,
                                                       std::stop_token stop) {
  // Any store other than Apple goes to Google Play.
  if (store == quor_core::Store::Apple) return search_app_store(engine, country, phrase, stop);
  return search_google_play(engine, country, phrase, stop);
}

}  // namespace engine::workflows
