// Store analytics.
#include <nlohmann/json.hpp>

#include "engine/api/declaration_groups.h"
#include "engine/api/record_fields.h"
#include "engine/api/store_analytics.h"

namespace engine::api {
namespace {

// Names for AnalyticsState, returned by json_enum_names below and declared as the AnalyticsState
// enumeration that types the state key of StoreAnalytics.
constexpr std::string_view kAnalyticsState[] = {
    "disconnected", "needs_setup", "not_loaded", "requested", "pending", "ready", "error"};

using AnTotals = AnalyticsTotals;
// Each entry ties a member of AnalyticsTotals to its JSON key and type text, and StoreAnalytics
// uses this one table for both totals and previous. conversionPct has no converter, so it is
// written exactly as stored and must already be a percentage: 30 downloads over 1200 page views
// would be stored as 2.5.
constexpr Field kAnalyticsTotals[] = {
    written_field<&AnTotals::impressions>("impressions", "number"),
    written_field<&AnTotals::page_views>("pageViews", "number"),
    written_field<&AnTotals::downloads>("downloads", "number"),
    written_field<&AnTotals::conversion_pct>("conversionPct", "number", kRequired,
                                             {" downloads / pageViews, in percent."}),
};

using AnDay = AnalyticsDay;
// Per-day counts written inside the daily array of StoreAnalytics; day has no converter, so it is
// written as the member holds it.
constexpr Field kAnalyticsDay[] = {
    written_field<&AnDay::day>("day", "string"),
    written_field<&AnDay::impressions>("impressions", "number"),
    written_field<&AnDay::page_views>("pageViews", "number"),
    written_field<&AnDay::downloads>("downloads", "number"),
};

using AnSource = AnalyticsSource;
// source is typed by AnalyticsSourceId, declared from kAnalyticsSourceIds; unlike the other
// breakdowns this one carries no page-view count.
constexpr Field kAnalyticsSource[] = {
    written_field<&AnSource::source>("source", "AnalyticsSourceId"),
    written_field<&AnSource::impressions>("impressions", "number"),
    written_field<&AnSource::downloads>("downloads", "number"),
};

using AnCountry = AnalyticsCountry;
constexpr Field kAnalyticsCountry[] = {
    written_field<&AnCountry::country>("country", "string", kRequired,
                                       {" Lowercase two-letter code."}),
    written_field<&AnCountry::page_views>("pageViews", "number"),
    written_field<&AnCountry::downloads>("downloads", "number"),
    written_field<&AnCountry::conversion_pct>("conversionPct", "number", kRequired,
                                              {" downloads / pageViews, in percent."}),
};

using AnKeyword = AnalyticsKeyword;
// rankNow and rankThen are each typed number | null, so either one may be null on its own;
// searchSharePct is written as stored.
constexpr Field kAnalyticsKeyword[] = {
    written_field<&AnKeyword::keyword_id>("keywordId", "string"),
    written_field<&AnKeyword::label>("label", "string"),
    written_field<&AnKeyword::rank_now>("rankNow", "number | null"),
    written_field<&AnKeyword::rank_then>("rankThen", "number | null"),
    written_field<&AnKeyword::search_share_pct>(
        "searchSharePct", "number", kRequired,
        {" Estimated share of search downloads (from rank), in percent."}),
};

using AnView = StoreAnalytics;
// Top-level analytics record. Nested members go through nested with the matching table above, and
// projectId and updatedAt pass through id_text and time_text to become strings. Because to_value
// writes in order, the output keys follow this table.
constexpr Field kStoreAnalytics[] = {
    written_field<&AnView::project_id, &id_text>("projectId", "string"),
    written_field<&AnView::connected>("connected", "boolean", kRequired,
                                      {" A console account covers this app."}),
    written_field<&AnView::state>("state", "AnalyticsState"),
    // Always one of the two console names.
    written_field<&AnView::provider>("provider", "string | null", kRequired,
                                     {" \"App Store Connect\" / \"Google Play Console\"."}),
    written_field<&AnView::days>("days", "number"),
    written_field<&AnView::totals, &nested<kAnalyticsTotals, AnTotals>>("totals",
                                                                        "AnalyticsTotals"),
    written_field<&AnView::previous, &nested<kAnalyticsTotals, AnTotals>>("previous",
                                                                          "AnalyticsTotals"),
    written_field<&AnView::daily, &nested<kAnalyticsDay, AnDay>>("daily", "Array<AnalyticsDay>"),
    written_field<&AnView::sources, &nested<kAnalyticsSource, AnSource>>("sources",
                                                                         "Array<AnalyticsSource>"),
    written_field<&AnView::countries, &nested<kAnalyticsCountry, AnCountry>>(
        "countries", "Array<AnalyticsCountry>"),
    written_field<&AnView::keywords, &nested<kAnalyticsKeyword, AnKeyword>>(
        "keywords", "Array<AnalyticsKeyword>"),
    written_field<&AnView::impressions_available>(
        "impressionsAvailable", "boolean", kRequired,
        {" False when the store does not report impressions (Google Play exports)."}),
    written_field<&AnView::sources_available>(
        "sourcesAvailable", "boolean", kRequired,
        {" False when the store does not split traffic by source (Google Play exports)."}),
    written_field<&AnView::message>("message", "string | null"),
    written_field<&AnView::updated_at, &time_text>("updatedAt", "string | null"),
    written_field<&AnView::stale>(
        "stale", "boolean", kRequired,
        {" The cache is older than the refresh interval (the UI refreshes it)."}),
};
// Compile-time check over every table in this file; if any table fails every_field_written, the
// build stops here rather than at run time.
static_assert(every_field_written(kAnalyticsTotals) && every_field_written(kAnalyticsDay) &&
              every_field_written(kAnalyticsSource) && every_field_written(kAnalyticsCountry) &&
              every_field_written(kAnalyticsKeyword) && every_field_written(kStoreAnalytics));

// Each type named in a field's type text here (AnalyticsSourceId, AnalyticsState and the nested
// records) is listed before StoreAnalytics, the record that uses them.
constexpr Declaration kAnalyticsDeclarations[] = {
    enumeration("AnalyticsSourceId", kAnalyticsSourceIds),
    enumeration("AnalyticsState", kAnalyticsState),
    record("AnalyticsTotals", kAnalyticsTotals),
    record("AnalyticsDay", kAnalyticsDay),
    record("AnalyticsSource", kAnalyticsSource),
    record("AnalyticsCountry", kAnalyticsCountry),
    record("AnalyticsKeyword", kAnalyticsKeyword),
    record("StoreAnalytics", kStoreAnalytics),
};

}  // namespace

// The span views a static array, so it stays valid for the whole run of the program.
std::span<const Declaration> analytics_declarations() {
  return kAnalyticsDeclarations;
}

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<AnalyticsState>) {
  return kAnalyticsState;
}

// ordered_json keeps the keys in kStoreAnalytics order instead of sorting them.
nlohmann::ordered_json to_value(const StoreAnalytics& analytics) {
  return write_fields_in_order(kStoreAnalytics, &analytics);
}

}  // namespace engine::api
