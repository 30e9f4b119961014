/*
 * Builds what the board and term views borrow from other records: the metric driver as text and as
 * a value, a project card made from the project row plus its market list, a market row as JSON
 * with fractions turned into percentages, a store app card with its URLs removed, and a trimmed
 * lower-case form of text. Only the project card touches storage, through one database call; the
 * rest are pure conversions.
 */
#include "engine/views/board_seams.h"

#include <nlohmann/json.hpp>

#include "engine/db_call.h"
#include "engine/views/json_forms.h"
#include "quor-core/text/utf8.h"
#include "quor-core/time.h"
#include "storage/repos/project_markets.h"

namespace engine::views {

std::string_view to_text(MetricDriver driver) {
  // Any value other than Popularity maps to "estimate".
  return driver == MetricDriver::Popularity ? "popularity" : "estimate";
}

// Stand-in: the settings record's default.
std::expected<MetricDriver, ApiError> load_metric_driver(const Engine&) {
  // Returns Estimate without reading the engine, so this never yields an error.
  return MetricDriver::Estimate;
}

// Stand-in: the members the project row and its markets give; the counts,
// the busy flag and the audit step take their empty values, and no icon is
// shown.
std::expected<api::JsonValue, ApiError> project_card(const Engine& engine,
                                                     const storage::repos::Project& project) {
  // A database error is returned here, before any JSON is built.
  auto markets = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::list_project_markets(conn, project.id);
  }));
  // The folder id is emitted as a decimal string, like the project id, and as null when the
  // project has no folder.
  const auto folder_id =
      project.folder_id ? std::optional(std::to_string(*project.folder_id)) : std::nullopt;
  // The last check time is written as RFC 3339 at seconds precision, and as null for a project
  // never checked.
  const auto checked_at = project.last_checked_at
                              ? std::optional(quor_core::rfc3339_seconds(*project.last_checked_at))
                              : std::nullopt;
  return api::JsonValue(nlohmann::json{
      {"id", std::to_string(project.id)},
      {"store", quor_core::to_text(project.store)},
      {"kind", storage::enum_text(project.kind)},
      {"name", project.name},
      {"appId", nullable(project.store_app_id)},
      {"iconUrl", nullptr},
      {"developer", nullable(project.developer)},
      {"folderId", nullable(folder_id)},
      {"order", project.position},
      {"markets", markets},
      {"mainMarket", project.main_country},
      {"brief", nullable(project.brief)},
      {"autoCheck", storage::enum_text(project.auto_check)},
      {"keywordCount", 0},
      {"top10Count", 0},
      {"checkedAt", nullable(checked_at)},
      {"busy", false},
      {"checkedPhrases", 0},
      {"uncheckedPhrases", 0},
      {"auditStep", "idle"},
  });
}

nlohmann::json market_info_to_json(const quor_core::MarketInfo& market) {
  return nlohmann::json{
      {"store", quor_core::to_text(market.store)},
      {"country", market.country},
      {"name", market.name},
      {"appleStorefrontId", nullable(market.apple_storefront_id)},
      {"appleLanguageId", nullable(market.apple_language_id)},
      {"searchLanguage", market.search_language},
      {"listingLocales", market.listing_locales},
      {"englishSearch", market.english_search},
      {"featured", market.featured},
      {"populationM", one_decimal(market.population_m)},
      {"smartphoneUsersM", one_decimal(market.smartphone_users_m)},
      {"platformSharePct", one_decimal(market.platform_share_pct * 100)},
      {"gdpPppPerCapita", whole_number(market.gdp_ppp_per_capita)},
      {"accessPct", one_decimal(market.access_pct * 100)},
      {"accessNote", nullable(market.access_note)},
      {"potential", one_decimal(quor_core::market_potential(market))},
  };
}

// Stand-in: drops both URLs, the safe side of the store-domain check.
quor_core::AppSummary from_store_app(const quor_core::AppSummary& app) {
  // Works on a copy, so the caller's card keeps its URLs.
  quor_core::AppSummary cleared = app;
  cleared.icon_url.reset();
  cleared.store_url.reset();
  return cleared;
}

std::string trim_to_lowercase(std::string_view text) {
  // Trimming uses the UTF-8 white space helper, but only ASCII A to Z are lowered below, so bytes
  // of non-ASCII letters pass through unchanged.
  std::string lower(quor_core::utf8::trim_white_space(text));
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace engine::views
