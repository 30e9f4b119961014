// Markets, store apps and listings.
#include <nlohmann/json.hpp>

#include "engine/api/action_records.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/record_fields.h"
#include "engine/api/term.h"
#include "engine/base/json_writers.h"
#include "quor-core/json/store_names.h"

namespace engine::api {
namespace {

using quor_core::MarketInfo;

// Turns a fraction into a percent with one decimal, for example 0.273 becomes 27.3;
// platformSharePct and accessPct are written through it.
double market_percent(const double& share) {
  return one_decimal(share * 100);
}

// A field of the market's row in the static table.
template <auto Member, auto Write = nullptr>
constexpr Field market_field(std::string_view key, std::string_view type, DocLines doc = {}) {
  // Each field reaches the MarketInfo row through MarketView::market and then reads Member from
  // it. Every such field is kRequired, and when Write is given it turns the raw value into the
  // JSON one.
  return pointed_field<&MarketView::market, Member, Write>(key, type, kRequired, doc);
}

// One table serves both the MarketInfo declaration and to_value, and its order is the key order of
// the declaration. Every entry but the last comes from the static row. The last, potential, is a
// member of MarketView itself. Some values are reshaped on the way out: populations are kept to
// one decimal, GDP becomes a whole number, and the two shares are multiplied by 100.
constexpr Field kMarketInfo[] = {
    market_field<&MarketInfo::store>("store", "Store"),
    market_field<&MarketInfo::country>("country", "string"),
    market_field<&MarketInfo::name>("name", "string"),
    market_field<&MarketInfo::apple_storefront_id>("appleStorefrontId", "number | null"),
    market_field<&MarketInfo::apple_language_id>("appleLanguageId", "number | null"),
    market_field<&MarketInfo::search_language>("searchLanguage", "string"),
    market_field<&MarketInfo::listing_locales>("listingLocales", "Array<string>"),
    market_field<&MarketInfo::english_search>("englishSearch", "boolean"),
    market_field<&MarketInfo::featured>("featured", "boolean"),
    market_field<&MarketInfo::population_m, &one_decimal>("populationM", "number"),
    market_field<&MarketInfo::smartphone_users_m, &one_decimal>("smartphoneUsersM", "number"),
    market_field<&MarketInfo::platform_share_pct, &market_percent>(
        "platformSharePct", "number",
        {" Share of smartphones on this store's platform, in percent."}),
    market_field<&MarketInfo::gdp_ppp_per_capita, &whole_number>("gdpPppPerCapita", "number"),
    market_field<&MarketInfo::access_pct, &market_percent>(
        "accessPct", "number", {" Share of people who can buy in this store, in percent."}),
    market_field<&MarketInfo::access_note>("accessNote", "string | null"),
    written_field<&MarketView::potential, &one_decimal>(
        "potential", "number", kRequired,
        {" 0..=10 market potential (quor-core `market_potential`, US = 10)."}),
};

// Fails the build if any entry has no way to be written, since to_value writes MarketView through
// this table alone.
static_assert(every_field_written(kMarketInfo));

// These entries give only a key and a type, with no member bound, so this table feeds only the
// AppSummary declaration.
constexpr Field kAppSummary[] = {
    {"store", "Store"},
    {"id", "string"},
    {"name", "string"},
    {"subtitle", "string | null"},
    {"developer", "string | null"},
    {"iconUrl", "string | null"},
    {"storeUrl", "string | null"},
    {"genre", "string | null"},
    {"ratingCount", "number"},
    {"rating", "number | null"},
    {"installs", "number | null"},
};

using L = quor_core::Listing;
// One table declares, reads and writes Listing, so read_listing, read_stored_listing and both
// to_value forms always agree on its keys.
constexpr Field kListing[] = {
    field<&L::locale>("locale", "string"),
    field<&L::title>("title", "string | null"),
    field<&L::subtitle>("subtitle", "string | null"),
    field<&L::keywords>("keywords", "string | null"),
    field<&L::short_description>("shortDescription", "string | null"),
    field<&L::description>("description", "string | null"),
    field<&L::promotional_text>("promotionalText", "string | null"),
};

// The order of this list is the order in which market_declarations hands the records out.
constexpr Declaration kMarketsDeclarations[] = {
    record("MarketInfo", kMarketInfo),
    record("AppSummary", kAppSummary),
    record("Listing", kListing),
};

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const Declaration> market_declarations() {
  return kMarketsDeclarations;
}

// Builds its reader with lenient_reader_of, while read_stored_listing uses reader_of over the same
// table. TRY returns the reader's error at once, leaving the partly filled listing behind.
std::expected<quor_core::Listing, quor_core::json::JsonError> read_listing(
    quor_core::json::Source& source) {
  quor_core::Listing listing;
  TRY(quor_core::json::read_record(source, lenient_reader_of<kListing>("struct Listing"),
                                   &listing));
  return listing;
}

std::expected<quor_core::Listing, quor_core::json::JsonError> read_stored_listing(
    quor_core::json::Source& source) {
  quor_core::Listing listing;
  TRY(quor_core::json::read_record(source, reader_of<kListing>("struct Listing"), &listing));
  return listing;
}

// Writes into nlohmann::json, which keeps object keys sorted, so the table order is not kept here.
nlohmann::json to_value(const MarketView& market) {
  return write_fields(kMarketInfo, &market);
}

// An empty span gives an empty JSON array, never null.
nlohmann::json markets_to_value(std::span<const MarketView> markets) {
  nlohmann::json out = nlohmann::json::array();
  for (const MarketView& market : markets) out.push_back(to_value(market));
  return out;
}

nlohmann::json to_value(const quor_core::Listing& listing) {
  return write_fields(kListing, &listing);
}

// nlohmann::ordered_json keeps insertion order, so the keys come out in kListing's order; this is
// used for listings nested in ordered documents.
nlohmann::ordered_json to_ordered_value(const quor_core::Listing& listing) {
  return write_fields_in_order(kListing, &listing);
}

}  // namespace engine::api
