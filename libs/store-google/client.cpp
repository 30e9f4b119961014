/*
 * Implements the Google Play client. Each request is built from the configured base URL and sent
 * through the paced HTTP client under kPlaySource, and its body goes to a page parser. Details
 * pages feed two caches built in the constructor: a page cache keyed by package, country and
 * language, and the PlayCache written by every successful fetch. app_details reads the page cache
 * first and calls fetch_details only on a miss.
 */
#include "store-google/client.h"

#include <utility>

#include "quor-core/text/ascii.h"
#include "store-google/details_page.h"
#include "store-google/search_page.h"

namespace store_google {

GooglePlayClient::GooglePlayClient(store_http::PacedHttpClient http)
    : GooglePlayClient(std::move(http), PlayConfig{}, nullptr) {}

GooglePlayClient GooglePlayClient::with_config(store_http::PacedHttpClient http, PlayConfig config,
                                               std::shared_ptr<DetailsStorage> store) {
  return GooglePlayClient(std::move(http), std::move(config), std::move(store));
}

GooglePlayClient::GooglePlayClient(store_http::PacedHttpClient http, PlayConfig config,
                                   std::shared_ptr<DetailsStorage> store)
    : config_(std::move(config)), http_(std::move(http)) {
  http_.limiter().set_policy(std::string(kPlaySource), config_.policy);
  // Both caches read time from the same clock as the HTTP client.
  const auto& clock = http_.clock();
  pages_ = std::make_shared<PageCache>(config_.capacity, config_.page_ttl, clock);
  cache_ =
      std::make_shared<PlayCache>(std::move(store), clock, config_.cache_ttl, config_.capacity);
}

std::string GooglePlayClient::page_url(std::string_view path) const {
  std::string_view base = config_.base_url;
  while (base.ends_with('/')) base.remove_suffix(1);
  return std::string(base) + std::string(path);
}

std::expected<std::vector<quor_core::AppSummary>, PlayError> GooglePlayClient::search(
    std::string_view phrase, std::string_view country, std::string_view language,
    std::stop_token stop) const {
  const auto request = netkit::HttpRequest(page_url("/store/search"))
                           .with_query("q", std::string(phrase))
                           .with_query("c", "apps")
                           .with_query("hl", std::string(language))
                           .with_query("gl", quor_core::ascii_upper(country));
  auto response = http_.send(kPlaySource, request, stop);
  // HTTP errors are returned unchanged, wrapped as PlayError.
  if (!response) return std::unexpected(std::move(response).error());
  auto cards = parse_play_search_page(response->body);
  if (!cards) return std::unexpected(PlayError::Parse{std::move(cards).error()});
  return *std::move(cards);
}

std::expected<PlayAppDetails, PlayError> GooglePlayClient::fetch_details(
    std::string_view package, std::string_view country, std::string_view language,
    std::stop_token stop) const {
  const auto request = netkit::HttpRequest(page_url("/store/apps/details"))
                           .with_query("id", std::string(package))
                           .with_query("hl", std::string(language))
                           .with_query("gl", quor_core::ascii_upper(country));
  auto response = http_.send(kPlaySource, request, stop);
  if (!response) {
    const netkit::HttpError& error = response.error();
    // Only a 404 status becomes NotFound; every other HTTP error passes through.
    if (error.kind == netkit::HttpError::Kind::Status && error.status == 404) {
      return std::unexpected(PlayError::NotFound{std::string(package)});
    }
    return std::unexpected(std::move(response).error());
  }
  auto details = parse_play_details_page(response->body, package);
  if (!details) return std::unexpected(PlayError::Parse{std::move(details).error()});
  // Both caches are keyed by the package asked for, whatever the page
  // calls the app.
  cache_->store(package, *details, language);
  // The page key holds the country as passed in. app_details passes it lower-cased, so its inserts
  // and lookups agree.
  pages_->insert({std::string(package), std::string(country), std::string(language)}, *details);
  return *std::move(details);
}

std::expected<PlayAppDetails, PlayError> GooglePlayClient::app_details(std::string_view package,
                                                                       std::string_view country,
                                                                       std::string_view language,
                                                                       std::stop_token stop) const {
  // Lower-casing first lets "US" and "us" share one page cache entry, while the language is used
  // as given.
  const std::string lower_country = quor_core::ascii_lower(country);
  if (auto hit = pages_->get({std::string(package), lower_country, std::string(language)})) {
    // A hit is served with no request and no cache write.
    return *std::move(hit);
  }
  return fetch_details(package, lower_country, language, stop);
}

}  // namespace store_google
