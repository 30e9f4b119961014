#pragma once

// The engine's two public store clients, built once at start-up over the
// shared HTTP client and kept for the whole run, and the translation of
// their errors into ApiError: throttling is "rate_limited", a store that
// could not be reached (offline, refused, timed out) "network_error", an
// unknown app "not_found", a bad argument "invalid_input", anything else
// "store_error", always with the client error's own text.
#include <expected>
#include <stop_token>
#include <string_view>

#include "engine/base/api_error.h"
#include "engine/core/engine_config.h"
#include "quor-core/app_summary.h"
#include "quor-core/markets.h"
#include "quor-core/serp_page.h"
#include "quor-core/vocab.h"
#include "storage/shared_connection.h"
#include "store-apple/apple_store_error.h"
#include "store-apple/client.h"
#include "store-google/client.h"
#include "store-google/play_error.h"
#include "store-http/paced_client.h"

namespace engine {

struct StoreClients {
  // Both clients over `http`, at the endpoints' addresses (the product's
  // own where absent); the Play client keeps its details in `db` and
  // selects the cards to complete with `generic_words`.
  static StoreClients build(const store_http::PacedHttpClient& http,
                            const StoreEndpoints& endpoints, storage::SharedConnection db,
                            quor_core::GenericWords generic_words);

  // The card of one app. App Store: the looked-up record whose id equals
  // `app_id` exactly as given, else not_found "App Store app <id> not
  // found". Google Play: the card of the app's details page; a country
  // outside the Play markets is invalid_input before any request.
  std::expected<quor_core::AppSummary, ApiError> lookup_app(quor_core::Store store,
                                                            std::string_view app_id,
                                                            std::string_view country) const;

  // The search result page of `phrase` in `market`, from the market's store.
  std::expected<quor_core::SerpPage, ApiError> search_page(const quor_core::MarketInfo& market,
                                                           std::string_view phrase,
                                                           std::stop_token stop = {}) const;

  // The page with its cards' details completed and counted. App Store pages
  // come with their cards and are returned as they are, with zero
  // statistics; Google Play pages get the details their leading cards still
  // lack.
  std::expected<quor_core::SerpPage, ApiError> complete_serp(const quor_core::SerpPage& page,
                                                             std::stop_token stop = {}) const;

  store_apple::AppleStoreClient apple;
  store_google::GooglePlayClient google;
};

ApiError apple_store_error_to_api_error(store_apple::AppleStoreError error);
ApiError play_store_error_to_api_error(store_google::PlayError error);

}  // namespace engine
