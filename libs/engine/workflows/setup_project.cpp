#include "engine/workflows/setup_project.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/core/db_reads.h"
#include "engine/core/store_clients.h"
#include "engine/store/store_app.h"
#include "quor-core/log.h"
#include "quor-core/markets.h"
#include "quor-core/text/name_text.h"
#include "quor-core/text/utf8.h"
#include "storage/repos/listings.h"
#include "storage/transaction.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using quor_core::Listing;
using quor_core::TimePoint;
using storage::Connection;
using storage::StorageError;

constexpr std::string_view kSetupLogTarget = "engine::workflows::projects";

// A patch entry that stores `value`, clearing the column when it is none.
repos::NullableEdit<std::string> replace_with(std::optional<std::string> value) {
  return repos::NullableEdit<std::string>(std::in_place, std::move(value));
}

// Store pages are outside input: an address the page may not load is
// dropped rather than kept.
std::optional<std::string> safe_url(const std::optional<std::string>& url) {
  return url ? sanitize_icon_url(*url) : std::nullopt;
}

// So are its names: a control character that would hide or turn text
// around is dropped (tabs and line breaks become a space).
std::optional<std::string> name_from_store(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return quor_core::without_name_controls(*text);
}

std::expected<void, ApiError> store_card(const Engine& engine, std::int64_t project_id,
                                         const quor_core::AppSummary& card, TimePoint now) {
  repos::ProjectPatch patch;
  // A name that was nothing else keeps the project's name.
  std::string name = quor_core::without_name_controls(card.name);
  if (!quor_core::utf8::trim_white_space(name).empty()) patch.name = std::move(name);
  patch.developer = replace_with(name_from_store(card.developer));
  patch.icon_url = replace_with(safe_url(card.icon_url));
  patch.store_url = replace_with(safe_url(card.store_url));
  patch.genre = replace_with(name_from_store(card.genre));
  TRY(with_db(engine.db(), [&](Connection& conn) {
    return repos::update_project_row(conn, project_id, patch, now);
  }));
  return {};
}

// Every listing or none: one transaction.
std::expected<void, ApiError> store_listings(const Engine& engine, std::int64_t project_id,
                                             const std::vector<Listing>& listings,
                                             repos::ListingSource source, TimePoint now) {
  return with_db(engine.db(), [&](Connection& conn) -> std::expected<void, StorageError> {
    auto transaction = TRY(storage::Transaction::begin(conn));
    for (Listing listing : listings) {
      // The one-line fields; the long texts keep their line breaks.
      listing.title = name_from_store(listing.title);
      listing.subtitle = name_from_store(listing.subtitle);
      listing.keywords = name_from_store(listing.keywords);
      TRY(repos::upsert_listing(conn, project_id, listing, source, now));
    }
    return transaction.commit();
  });
}

// True when the console gave listings and they are stored. A project whose
// account is gone is read from the public store.
std::expected<bool, ApiError> store_console_listings(const Engine& engine,
                                                     const repos::Project& project,
                                                     const ConsoleListingReader& console,
                                                     TimePoint now) {
  if (!project.console_account_id) return false;
  auto account = load_console_account(engine, *project.console_account_id);
  if (!account) return false;
  const std::vector<Listing> listings = TRY(console.read_listings(*account, project));
  if (listings.empty()) return false;
  TRY(store_listings(engine, project.id, listings, repos::ListingSource::Console, now));
  return true;
}

// Stored under the market's main locale, where the listing of the market
// is looked for; the page itself is asked for in the search language.
std::expected<Listing, ApiError> read_play_listing(const store_google::GooglePlayClient& client,
                                                   const std::string& package,
                                                   std::string_view country,
                                                   const quor_core::MarketInfo& market) {
  auto details = client.app_details(package, country, market.search_language);
  if (!details) return std::unexpected(play_store_error_to_api_error(std::move(details).error()));
  Listing listing;
  listing.locale = quor_core::market_main_locale(market);
  listing.title = details->card.name;
  listing.short_description = std::move(details->short_description);
  listing.description = std::move(details->description);
  return listing;
}

std::expected<Listing, ApiError> read_public_listing(const Engine& engine,
                                                     const repos::Project& project) {
  const quor_core::MarketInfo* market = TRY(parse_market_arg(project.store, project.main_country));
  const StoreClients& clients = engine.store_clients();
  const std::string& app_id = *project.store_app_id;
  if (project.store == quor_core::Store::Google) {
    return read_play_listing(clients.google, app_id, project.main_country, *market);
  }
  auto page = clients.apple.product_listing(app_id, project.main_country,
                                            quor_core::market_main_locale(*market));
  if (!page) return std::unexpected(apple_store_error_to_api_error(std::move(page).error()));
  return *std::move(page);
}

// Listings stored earlier are better than the card's name: they stay.
std::expected<void, ApiError> store_card_listing(const Engine& engine,
                                                 const repos::Project& project,
                                                 const quor_core::AppSummary& card, TimePoint now) {
  const auto stored = TRY(with_db(
      engine.db(), [&](Connection& conn) { return repos::list_listings(conn, project.id); }));
  if (!stored.empty()) return {};
  const quor_core::MarketInfo* market = TRY(parse_market_arg(project.store, project.main_country));
  Listing listing;
  listing.locale = quor_core::market_main_locale(*market);
  listing.title = card.name;
  listing.subtitle = card.subtitle;
  return store_listings(engine, project.id, {listing}, repos::ListingSource::Public, now);
}

}  // namespace

std::expected<void, ApiError> setup_project(const Engine& engine, const repos::Project& project,
                                            const ConsoleListingReader* console) {
  if (!project.store_app_id) return {};
  const TimePoint now = engine.clock().now();

  auto card =
      engine.store_clients().lookup_app(project.store, *project.store_app_id, project.main_country);
  if (card) {
    TRY(store_card(engine, project.id, *card, now));
  } else {
    quor_core::log::info(kSetupLogTarget, "app lookup failed", {{"error", card.error().message}});
  }

  if (console && project.kind == repos::ProjectKind::Mine) {
    const bool stored = TRY(store_console_listings(engine, project, *console, now));
    if (stored) return {};
  }

  auto listing = read_public_listing(engine, project);
  if (listing) {
    return store_listings(engine, project.id, {*listing}, repos::ListingSource::Public, now);
  }
  if (!card) return std::unexpected(std::move(listing).error());
  quor_core::log::warn(
      kSetupLogTarget, "public listing unreadable, using lookup",
      {{"error", listing.error().message}, {"project", std::to_string(project.id)}});
  return store_card_listing(engine, project, *card, now);
}

}  // namespace engine::workflows
