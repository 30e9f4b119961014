/*
 * Pairs each market of a store's table with its computed potential, keeping the address of the
 * table's entry in the view.
 */
#include "engine/views/markets.h"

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

}  // namespace engine::views
