// Markets, store apps and listings.
#include "engine/api/declaration_groups.h"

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

constexpr Field kListing[] = {
    {"locale", "string"},
    {"title", "string | null"},
    {"subtitle", "string | null"},
    {"keywords", "string | null"},
    {"shortDescription", "string | null"},
    {"description", "string | null"},
    {"promotionalText", "string | null"},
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

}  // namespace engine::api
