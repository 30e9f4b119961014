/*
 * Turns the compiled-in tables into each store's MarketInfo list, then answers lookups and scores
 * over that list. build_markets joins every market row with its country's figures row and runs
 * once per store, inside store_markets. find_market scans that list by country code, and
 * find_store_locale first scans the locale table, then calls find_market. market_weight and
 * market_potential score a market against the United States market of its own store. The lists are
 * never changed after construction, so returned pointers and references stay valid for the rest of
 * the program.
 */
#include "quor-core/markets.h"
#include "quor-core/text/utf8.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "quor-core/market_tables.h"
#include "quor-core/text/ascii.h"

namespace quor_core {
namespace {

using market_tables::FiguresRow;
using market_tables::MarketRow;

// Splits on exactly ", ": "en-GB, en-US" gives en-GB and en-US. The empty text gives no locales,
// and a trailing ", " adds no empty entry because the loop stops once the rest is empty.
std::vector<std::string> split_locales(std::string_view list) {
  std::vector<std::string> locales;
  while (!list.empty()) {
    const auto comma = list.find(", ");
    locales.emplace_back(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 2);
  }
  return locales;
}

const FiguresRow* find_figures(std::string_view country) {
  for (const FiguresRow& row : market_tables::figures_rows()) {
    if (row.country == country) return &row;
  }
  return nullptr;
}

MarketInfo make_market(Store store, const MarketRow& row, const FiguresRow& figures) {
  MarketInfo m;
  m.country = row.country;
  m.name = figures.name;
  m.apple_storefront_id = row.apple_storefront_id;
  m.apple_language_id = row.apple_language_id;
  m.search_language = row.search_language;
  m.listing_locales = split_locales(row.listing_locales);
  m.english_search = row.english_search;
  m.featured = row.featured;
  m.population_m = figures.population_m;
  m.smartphone_users_m = figures.smartphone_users_m;
  m.platform_share_pct = store == Store::Apple ? figures.ios_share : figures.android_share;
  m.gdp_ppp_per_capita = figures.gdp_ppp_per_capita;
  m.access_pct = figures.access;
  // The empty note stays nullopt, so callers test the note for presence rather than emptiness.
  if (!figures.access_note.empty()) m.access_note = std::string(figures.access_note);
  m.store = store;
  return m;
}

std::vector<MarketInfo> build_markets(Store store) {
  std::vector<MarketInfo> markets;
  for (const MarketRow& row : market_tables::market_rows(store)) {
    // A row without figures would have no name or potential; leave it out.
    if (const FiguresRow* figures = find_figures(row.country)) {
      markets.push_back(make_market(store, row, *figures));
    }
  }
  return markets;
}

// Folds one locale byte: '_' becomes '-' and ASCII letters become lower case, so en_GB and EN-gb
// compare equal.
char locale_char(char c) {
  return c == '_' ? '-' : to_ascii_lower(c);
}

// True when both texts read the same after mapping every byte with `fold`.
template <typename Fold>
bool equal_folded(std::string_view a, std::string_view b, Fold fold) {
  return std::ranges::equal(a, b, [&](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace

std::span<const MarketInfo> store_markets(Store store) {
  // Function-local statics: the first callers wait for one construction,
  // later reads take no lock.
  if (store == Store::Apple) {
    static const std::vector<MarketInfo> apple = build_markets(Store::Apple);
    return apple;
  }
  static const std::vector<MarketInfo> google = build_markets(Store::Google);
  return google;
}

std::span<const StoreLocale> store_locales(Store store) {
  return market_tables::locale_rows(store);
}

const MarketInfo* find_market(Store store, std::string_view code) {
  const std::string_view trimmed = quor_core::utf8::trim_white_space(code);
  for (const MarketInfo& market : store_markets(store)) {
    if (equals_ignoring_ascii_case(trimmed, market.country)) return &market;
  }
  return nullptr;
}

const MarketInfo* find_store_locale(Store store, std::string_view locale) {
  const std::string_view trimmed = quor_core::utf8::trim_white_space(locale);
  for (const StoreLocale& row : store_locales(store)) {
    // The first row whose folded locale matches wins, and then its home country is looked up. A
    // row that points at a country without a market in this store therefore yields nullptr.
    // "en_gb" folds to en-gb, matches en-GB, and gives the gb market.
    if (equal_folded(trimmed, row.locale, locale_char)) return find_market(store, row.country);
  }
  return nullptr;
}

const std::string& market_main_locale(const MarketInfo& market) {
  return market.listing_locales.empty() ? market.search_language : market.listing_locales.front();
}

// For the App Store's us row: 1 × √(290 × 0.57) ≈ 12.86, times 85^1.5 ≈ 783.7, gives about 10 076.
// The max(…, 0) calls keep negative inputs away from sqrt and pow.
double market_weight(const MarketInfo& market) {
  const double access = std::clamp(market.access_pct, 0.0, 1.0);
  const double buyers =
      std::sqrt(std::max(market.smartphone_users_m * market.platform_share_pct, 0.0));
  const double spending = std::pow(std::max(market.gdp_ppp_per_capita / 1000.0, 0.0), 1.5);
  return access * buyers * spending;
}

double market_potential(const MarketInfo& market, const MarketInfo& reference) {
  const double weight = market_weight(market);
  const double reference_weight = market_weight(reference);
  // The negated test also returns 0 when either weight is NaN. For example, Germany in the App
  // Store weighs about 2 653, which gives 10 − 3 × log10(10 076 / 2 653) ≈ 8.26. A weight above
  // the reference's clamps to 10, and one more than about 2 154 times smaller clamps to 0.
  if (!(weight > 0.0 && reference_weight > 0.0)) return 0.0;
  return std::clamp(10.0 - 3.0 * std::log10(reference_weight / weight), 0.0, 10.0);
}

double market_potential(const MarketInfo& market) {
  const MarketInfo* us = find_market(market.store, "us");
  // If the store had no us market, the market would be its own reference and score 10 whenever its
  // weight is positive.
  return market_potential(market, us != nullptr ? *us : market);
}

}  // namespace quor_core
