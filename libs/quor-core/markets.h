#pragma once

// The markets each store supports, with the figures behind their potential,
// and the store locales with their home countries. The data is compiled in;
// each store's market list is built once, on first use, and is read-only
// (and lock-free) afterwards.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/vocab.h"

namespace quor_core {

// One supported market of a store. Shares and access are fractions 0..1.
struct MarketInfo {
  std::string country;                               // two lower-case letters
  std::string name;                                  // English country name
  std::optional<std::uint32_t> apple_storefront_id;  // App Store markets only
  std::optional<std::uint32_t> apple_language_id;    // some App Store markets only
  std::string search_language;                       // the language the store's search is asked in
  std::vector<std::string> listing_locales;          // most important first
  bool english_search = false;
  bool featured = false;
  double population_m = 0;
  double smartphone_users_m = 0;
  double platform_share_pct = 0;  // iOS share for the App Store, Android for Google Play
  double gdp_ppp_per_capita = 0;  // US dollars
  double access_pct = 0;          // share of people who can buy in the store
  std::optional<std::string> access_note;
  Store store = Store::Apple;
};

// One row of a store's locale table: the locale as the store writes it and
// the two-letter code of its home country.
struct StoreLocale {
  std::string_view locale;
  std::string_view country;
};

// The store's markets in table order: 54 for the App Store, 53 for Google
// Play (no China).
std::span<const MarketInfo> store_markets(Store store);

// The store's locale table in row order.
std::span<const StoreLocale> store_locales(Store store);

// The market whose country equals `code` after trimming white space and
// lower-casing ASCII letters; nullptr when the store has none.
const MarketInfo* find_market(Store store, std::string_view code);

// The market of the home country of a store locale. The locale is trimmed,
// '_' reads as '-', and letter case is ignored ("en_gb" finds "en-GB");
// nullptr when the store has no such locale.
const MarketInfo* find_store_locale(Store store, std::string_view locale);

// The locale a market's own listing is kept under: its first listing
// locale, else its search language.
const std::string& market_main_locale(const MarketInfo& market);

// Reachable buyers weighted by spending power: access × √(smartphone users ×
// platform share) × (GDP per head in thousands)^1.5.
double market_weight(const MarketInfo& market);

// 0..10 relative to `reference`: 10 at the reference's weight, 3 points less
// for every factor of 10 below it; 0 when either weight is not positive.
double market_potential(const MarketInfo& market, const MarketInfo& reference);

// The potential relative to the United States market of the same store.
double market_potential(const MarketInfo& market);

}  // namespace quor_core
