#pragma once

// The compiled-in rows behind store_markets() and find_store_locale(). Only
// markets.cpp reads them; everyone else goes through markets.h.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "quor-core/markets.h"
#include "quor-core/vocab.h"

namespace quor_core::market_tables {

// One row of a store's market table. The Apple ids are absent in Google Play
// rows, and the language id in some App Store rows.
struct MarketRow {
  std::string_view country;
  std::string_view search_language;
  std::string_view listing_locales;  // ", "-separated, most important first
  bool english_search;
  bool featured;
  std::optional<std::uint32_t> apple_storefront_id = std::nullopt;
  std::optional<std::uint32_t> apple_language_id = std::nullopt;
};

// One country's figures; both platform shares, the store picks its own.
struct FiguresRow {
  std::string_view country;
  std::string_view name;
  double population_m;
  double smartphone_users_m;
  double ios_share;
  double android_share;
  double gdp_ppp_per_capita;
  double access;
  std::string_view access_note;  // empty: none
};

std::span<const MarketRow> market_rows(Store store);
std::span<const FiguresRow> figures_rows();
std::span<const StoreLocale> locale_rows(Store store);

}  // namespace quor_core::market_tables
