// Markets, store apps and listings.
#include "engine/api/action_records.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/record_fields.h"

namespace engine::api {
namespace {

constexpr Field kMarketInfo[] = {
    {"store", "Store"},
    {"country", "string"},
    {"name", "string"},
    {"appleStorefrontId", "number | null"},
    {"appleLanguageId", "number | null"},
    {"searchLanguage", "string"},
    {"listingLocales", "Array<string>"},
    {"englishSearch", "boolean"},
    {"featured", "boolean"},
    {"populationM", "number"},
    {"smartphoneUsersM", "number"},
    {"platformSharePct",
     "number",
     kRequired,
     {" Share of smartphones on this store's platform, in percent."}},
    {"gdpPppPerCapita", "number"},
    {"accessPct", "number", kRequired, {" Share of people who can buy in this store, in percent."}},
    {"accessNote", "string | null"},
    {"potential",
     "number",
     kRequired,
     {" 0..=10 market potential (quor-core `market_potential`, US = 10)."}},
};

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
constexpr Field kListing[] = {
    field<&L::locale>("locale", "string"),
    field<&L::title>("title", "string | null"),
    field<&L::subtitle>("subtitle", "string | null"),
    field<&L::keywords>("keywords", "string | null"),
    field<&L::short_description>("shortDescription", "string | null"),
    field<&L::description>("description", "string | null"),
    field<&L::promotional_text>("promotionalText", "string | null"),
};

constexpr Declaration kMarketsDeclarations[] = {
    record("MarketInfo", kMarketInfo),
    record("AppSummary", kAppSummary),
    record("Listing", kListing),
};

}  // namespace

std::span<const Declaration> market_declarations() {
  return kMarketsDeclarations;
}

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

nlohmann::json to_value(const quor_core::Listing& listing) {
  return write_fields(kListing, &listing);
}

nlohmann::ordered_json to_ordered_value(const quor_core::Listing& listing) {
  return write_fields_in_order(kListing, &listing);
}

}  // namespace engine::api
