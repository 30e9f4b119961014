#include "ai/tasks/optimizer_inputs.h"

#include <array>

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace ai::tasks {

std::vector<std::string> brand_from_app_name(std::string_view name, bool own_app) {
  if (!own_app) return {};
  static constexpr std::array<std::string_view, 4> kSeparators = {":", " - ", " \u2013 ", " | "};
  for (const std::string_view separator : kSeparators) {
    const std::size_t at = name.find(separator);
    if (at == std::string_view::npos) continue;
    const std::string_view brand = quor_core::utf8::trim_white_space(name.substr(0, at));
    if (brand.empty()) return {};
    return {std::string(brand)};
  }
  return {};
}

std::optional<quor_core::Listing> keep_listing_in_primary_locale(
    std::optional<quor_core::Listing> listing, const quor_core::MarketInfo& market) {
  const std::string& primary =
      market.listing_locales.empty() ? market.search_language : market.listing_locales.front();
  if (!listing || !quor_core::equals_ignoring_ascii_case(listing->locale, primary))
    return std::nullopt;
  return listing;
}

std::vector<std::string> take_values_for_key(std::vector<std::pair<std::string, std::string>> pairs,
                                             std::string_view key, std::size_t n) {
  std::vector<std::string> values;
  for (auto& [pair_key, value] : pairs) {
    if (values.size() == n) break;
    if (pair_key == key) values.push_back(std::move(value));
  }
  return values;
}

}  // namespace ai::tasks
