#pragma once

// The markets a store supports as the page lists them, each with its 0..10
// potential (the United States scores 10).
#include <vector>

#include "engine/api/term.h"
#include "quor-core/markets.h"
#include "quor-core/vocab.h"

namespace engine::views {

using api::markets_to_value;
using api::MarketView;
using api::to_value;

MarketView with_potential(const quor_core::MarketInfo& market);

// Every market of the store's table, in table order.
std::vector<MarketView> list_markets(quor_core::Store store);

}  // namespace engine::views
