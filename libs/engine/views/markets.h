#pragma once

// The markets a store supports as the page lists them, each with its 0..10
// potential (the United States scores 10).
#include <span>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/markets.h"
#include "quor-core/vocab.h"

namespace engine::views {

struct MarketView {
  const quor_core::MarketInfo* market;  // a row of the store's static table
  double potential;
};

MarketView with_potential(const quor_core::MarketInfo& market);

// Every market of the store's table, in table order.
std::vector<MarketView> list_markets(quor_core::Store store);

// The MarketInfo record: shares and access in percent, figures and the
// potential with one decimal, income per head as a whole number.
nlohmann::json to_value(const MarketView& market);
nlohmann::json markets_to_value(std::span<const MarketView> markets);

}  // namespace engine::views
