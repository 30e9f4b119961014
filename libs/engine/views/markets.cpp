#include "engine/views/markets.h"

#include <nlohmann/json.hpp>

#include "engine/base/json_writers.h"

namespace engine::views {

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
      {"populationM", one_decimal(m.population_m)},
      {"smartphoneUsersM", one_decimal(m.smartphone_users_m)},
      {"platformSharePct", one_decimal(m.platform_share_pct * 100)},
      {"gdpPppPerCapita", whole_number(m.gdp_ppp_per_capita)},
      {"accessPct", one_decimal(m.access_pct * 100)},
      {"accessNote", or_null(m.access_note)},
      {"potential", one_decimal(view.potential)},
  };
}

nlohmann::json markets_to_value(std::span<const MarketView> markets) {
  nlohmann::json out = nlohmann::json::array();
  for (const MarketView& market : markets) out.push_back(to_value(market));
  return out;
}

}  // namespace engine::views
