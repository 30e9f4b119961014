/*
 * Checks market codes against a store's table and returns the distinct countries they name, in
 * first-seen order. It fails on the first unknown code.
 */
#include "engine/base/market_list.h"

#include <fmt/format.h>

#include <algorithm>

#include "quor-core/markets.h"

namespace engine {

std::expected<std::vector<std::string>, ApiError> parse_market_list(
    quor_core::Store store, std::span<const std::string> codes, std::string_view store_name) {
  std::vector<std::string> countries;
  for (const std::string& code : codes) {
    const quor_core::MarketInfo* market = quor_core::find_market(store, code);
    if (!market) {
      return std::unexpected(
          ApiError::invalid_input(fmt::format("unknown {} market \"{}\"", store_name, code)));
    }
    // A linear search keeps first-seen order, so two codes that resolve to the same country yield
    // it once.
    if (std::find(countries.begin(), countries.end(), market->country) == countries.end()) {
      countries.push_back(market->country);
    }
  }
  return countries;
}

std::expected<std::vector<std::string>, ApiError> parse_market_list(
    quor_core::Store store, std::span<const std::string> codes) {
  return parse_market_list(store, codes, quor_core::to_text(store));
}

}  // namespace engine
