#include "engine/views/markets.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/json_writers.h"
#include "quor-core/json/number_text.h"

namespace engine::views {
namespace {

// One decimal, halves away from zero; what is not a finite number is 0.
double tenth(double value) {
  const double rounded = quor_core::json::round_to_tenth(value);
  return std::isfinite(rounded) ? rounded : 0.0;
}

// A whole number, halves away from zero; 0 when out of range.
std::int64_t whole(double value) {
  const double rounded = std::round(value);
  constexpr double kLimit = 9.2e18;  // inside the signed 64-bit range
  return std::isfinite(rounded) && std::fabs(rounded) < kLimit ? static_cast<std::int64_t>(rounded)
                                                               : 0;
}

}  // namespace

MarketView with_potential(const quor_core::MarketInfo& market) {
  return MarketView{&market, quor_core::market_potential(market)};
}

std::vector<MarketView> list_markets(quor_core::Store store) {
  std::vector<MarketView> markets;
  for (const quor_core::MarketInfo& market : quor_core::store_markets(store)) {
    markets.push_back(with_potential(market));
  }
  return markets;
}

nlohmann::json to_value(const MarketView& view) {
  const quor_core::MarketInfo& m = *view.market;
  return nlohmann::json{
      {"store", quor_core::to_text(m.store)},
      {"country", m.country},
      {"name", m.name},
      {"appleStorefrontId", or_null(m.apple_storefront_id)},
      {"appleLanguageId", or_null(m.apple_language_id)},
      {"searchLanguage", m.search_language},
      {"listingLocales", m.listing_locales},
      {"englishSearch", m.english_search},
      {"featured", m.featured},
      {"populationM", tenth(m.population_m)},
      {"smartphoneUsersM", tenth(m.smartphone_users_m)},
      {"platformSharePct", tenth(m.platform_share_pct * 100)},
      {"gdpPppPerCapita", whole(m.gdp_ppp_per_capita)},
      {"accessPct", tenth(m.access_pct * 100)},
      {"accessNote", or_null(m.access_note)},
      {"potential", tenth(view.potential)},
  };
}

nlohmann::json markets_to_value(std::span<const MarketView> markets) {
  nlohmann::json out = nlohmann::json::array();
  for (const MarketView& market : markets) out.push_back(to_value(market));
  return out;
}

}  // namespace engine::views
