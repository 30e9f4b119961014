#include "engine/settings/market_list.h"

#include <algorithm>

#include <fmt/format.h>

#include "quor-core/markets.h"

namespace engine::settings {

std::string_view store_display_name(quor_core::Store store) {
  return store == quor_core::Store::Apple ? "Apple" : "Google";
}

std::expected<std::vector<std::string>, ApiError> parse_market_list(
    quor_core::Store store, std::span<const std::string> codes) {
  std::vector<std::string> markets;
  for (const std::string& code : codes) {
    const quor_core::MarketInfo* market = quor_core::find_market(store, code);
    if (market == nullptr) {
      return std::unexpected(ApiError::invalid_input(
          fmt::format("unknown {} market \"{}\"", store_display_name(store), code)));
    }
    if (std::find(markets.begin(), markets.end(), market->country) == markets.end()) {
      markets.push_back(market->country);
    }
  }
  return markets;
}

}  // namespace engine::settings
