/*
 * Builds the App Store and Google Play clients from the configured endpoints and sends each store
 * request to the client of its store. It also turns each client's own error type into ApiError.
 * Client failures pass through or_api_error or go straight to the two store translators; both
 * translators hand transport failures to http_error_to_api_error first and then classify the
 * store's own error kinds. Play requests that need a search language first look up the market with
 * parse_market_arg, whose error returns as it is.
 */
#include "engine/core/store_clients.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "engine/base/args.h"
#include "engine/core/engine_details_storage.h"
#include "quor-core/try.h"
#include "store-google/serp.h"

namespace engine {
namespace {

store_apple::AppleStoreBases apple_bases(const StoreEndpoints& endpoints) {
  store_apple::AppleStoreBases bases;
  // Each base is overridden only when its endpoint is set; otherwise the client's default base
  // stays.
  if (endpoints.app_store_search_base) bases.search = *endpoints.app_store_search_base;
  if (endpoints.app_store_lookup_base) bases.lookup = *endpoints.app_store_lookup_base;
  if (endpoints.app_store_web_base) bases.web = *endpoints.app_store_web_base;
  return bases;
}

store_google::PlayConfig play_config(const StoreEndpoints& endpoints,
                                     quor_core::GenericWords generic_words) {
  store_google::PlayConfig config;
  if (endpoints.play_base) config.base_url = *endpoints.play_base;
  config.generic_words = std::move(generic_words);
  return config;
}

ApiError to_api_error(store_apple::AppleStoreError error) {
  return apple_store_error_to_api_error(std::move(error));
}

ApiError to_api_error(store_google::PlayError error) {
  return play_store_error_to_api_error(std::move(error));
}

// The client's result, its failure in the engine's words.
template <typename T, typename Error>
std::expected<T, ApiError> or_api_error(std::expected<T, Error> result) {
  // Moving out of the expected moves the value or the error rather than copying a page or an error
  // text.
  if (result) return *std::move(result);
  return std::unexpected(to_api_error(std::move(result).error()));
}

// `store`: the store's name, for the failure that never reached it.
ApiError http_error_to_api_error(const netkit::HttpError& error, std::string_view store) {
  // Throttling is checked first, so a throttled error is rate_limited even if it would also count
  // as a connection failure.
  if (error.kind == netkit::HttpError::Kind::Throttled) {
    return ApiError(ErrorCode::RateLimited, error.message());
  }
  // Only failures that never reached the store name it, as in "could not reach Google Play:
  // <message>"; other HTTP errors keep the bare message.
  if (error.is_connection_failure()) {
    return ApiError(ErrorCode::NetworkError,
                    fmt::format("could not reach {}: {}", store, error.message()));
  }
  return ApiError(ErrorCode::StoreError, error.message());
}

std::expected<quor_core::AppSummary, ApiError> lookup_app_store_app(
    const store_apple::AppleStoreClient& client, std::string_view app_id,
    std::string_view country) {
  // The lookup takes a list of ids; a one-element array asks for this app alone.
  const std::string ids[] = {std::string(app_id)};
  auto apps = client.lookup(ids, country);
  if (!apps) return std::unexpected(apple_store_error_to_api_error(std::move(apps).error()));
  // The lookup trims the id; an id given with blanks around it is not found.
  for (quor_core::AppSummary& app : *apps) {
    if (app.id == app_id) return std::move(app);
  }
  return std::unexpected(
      ApiError(ErrorCode::NotFound, fmt::format("{} {} not found", "App Store app", app_id)));
}

std::expected<quor_core::AppSummary, ApiError> lookup_play_app(
    const store_google::GooglePlayClient& client, std::string_view app_id,
    std::string_view country) {
  // TRY returns at once with the parse error when the country is not a Play market, before any
  // request; the market's search language goes to the details request.
  const quor_core::MarketInfo* market = TRY(parse_market_arg(quor_core::Store::Google, country));
  auto details = client.app_details(app_id, country, market->search_language);
  if (!details) return std::unexpected(play_store_error_to_api_error(std::move(details).error()));
  return std::move(details->card);
}

}  // namespace

StoreClients StoreClients::build(const store_http::PacedHttpClient& http,
                                 const StoreEndpoints& endpoints, storage::SharedConnection db,
                                 quor_core::GenericWords generic_words) {
  return StoreClients{
      .apple = store_apple::AppleStoreClient(http, apple_bases(endpoints)),
      .google = store_google::GooglePlayClient::with_config(
          http, play_config(endpoints, std::move(generic_words)),
          std::make_shared<EngineDetailsStorage>(std::move(db))),
  };
}

std::expected<quor_core::AppSummary, ApiError> StoreClients::lookup_app(
    quor_core::Store store, std::string_view app_id, std::string_view country) const {
  if (store == quor_core::Store::Apple) return lookup_app_store_app(apple, app_id, country);
  return lookup_play_app(google, app_id, country);
}

std::expected<quor_core::SerpPage, ApiError> StoreClients::search_page(
    const quor_core::MarketInfo& market, std::string_view phrase, std::stop_token stop) const {
  if (market.store == quor_core::Store::Apple) {
    return or_api_error(apple.search_page(market, phrase, stop));
  }
  return or_api_error(google.search_page(market, phrase, stop));
}

std::expected<quor_core::SerpPage, ApiError> StoreClients::complete_serp(
    const quor_core::SerpPage& page, std::stop_token stop) const {
  if (page.store == quor_core::Store::Apple) {
    // No request is made: the copy keeps the page's cards and only has `details` reset to an empty
    // value.
    quor_core::SerpPage as_it_is = page;
    as_it_is.details = {};
    return as_it_is;
  }
  // The detail requests need the Play market's search language; a page whose country is not a Play
  // market fails here.
  const quor_core::MarketInfo* market =
      TRY(parse_market_arg(quor_core::Store::Google, page.country));
  return or_api_error(
      store_google::merge_play_card_details(google, page, market->search_language, stop));
}

ApiError apple_store_error_to_api_error(store_apple::AppleStoreError error) {
  using E = store_apple::AppleStoreError;
  // Transport errors are mapped first, naming the App Store when it could not be reached; the
  // store's own kinds follow.
  if (const auto* http = std::get_if<netkit::HttpError>(&error.kind)) {
    return http_error_to_api_error(*http, "the App Store");
  }
  if (std::holds_alternative<E::NotFound>(error.kind)) {
    return ApiError(ErrorCode::NotFound, error.message());
  }
  // Both a bad argument and a storefront the store lacks are reported as the caller's input.
  if (std::holds_alternative<E::InvalidInput>(error.kind) ||
      std::holds_alternative<E::NoStorefront>(error.kind)) {
    return ApiError::invalid_input(error.message());
  }
  return ApiError(ErrorCode::StoreError, error.message());
}

ApiError play_store_error_to_api_error(store_google::PlayError error) {
  using E = store_google::PlayError;
  // http() yields the transport error when there is one, so Play's transport failures take the
  // same path as the App Store's.
  if (const netkit::HttpError* http = error.http()) {
    return http_error_to_api_error(*http, "Google Play");
  }
  if (error.as<E::NotFound>()) return ApiError(ErrorCode::NotFound, error.message());
  if (error.as<E::InvalidUrl>()) return ApiError::invalid_input(error.message());
  return ApiError(ErrorCode::StoreError, error.message());
}

}  // namespace engine
