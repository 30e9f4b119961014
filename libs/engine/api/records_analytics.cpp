// Store analytics.
#include "engine/api/declaration_groups.h"

namespace engine::api {
namespace {

constexpr std::string_view kAnalyticsSourceId[] = {"search", "browse", "web_referrer",
                                                   "app_referrer", "other"};

constexpr std::string_view kAnalyticsState[] = {
    "disconnected", "needs_setup", "not_loaded", "requested", "pending", "ready", "error"};

constexpr Field kAnalyticsTotals[] = {
    {"impressions", "number"},
    {"pageViews", "number"},
    {"downloads", "number"},
    {"conversionPct", "number", kRequired, {" downloads / pageViews, in percent."}},
};

constexpr Field kAnalyticsDay[] = {
    {"day", "string"},
    {"impressions", "number"},
    {"pageViews", "number"},
    {"downloads", "number"},
};

constexpr Field kAnalyticsSource[] = {
    {"source", "AnalyticsSourceId"},
    {"impressions", "number"},
    {"downloads", "number"},
};

constexpr Field kAnalyticsCountry[] = {
    {"country", "string", kRequired, {" Lowercase two-letter code."}},
    {"pageViews", "number"},
    {"downloads", "number"},
    {"conversionPct", "number", kRequired, {" downloads / pageViews, in percent."}},
};

constexpr Field kAnalyticsKeyword[] = {
    {"keywordId", "string"},
    {"label", "string"},
    {"rankNow", "number | null"},
    {"rankThen", "number | null"},
    {"searchSharePct",
     "number",
     kRequired,
     {" Estimated share of search downloads (from rank), in percent."}},
};

constexpr Field kStoreAnalytics[] = {
    {"projectId", "string"},
    {"connected", "boolean", kRequired, {" A console account covers this app."}},
    {"state", "AnalyticsState"},
    {"provider", "string | null", kRequired, {" \"App Store Connect\" / \"Google Play Console\"."}},
    {"days", "number"},
    {"totals", "AnalyticsTotals"},
    {"previous", "AnalyticsTotals"},
    {"daily", "Array<AnalyticsDay>"},
    {"sources", "Array<AnalyticsSource>"},
    {"countries", "Array<AnalyticsCountry>"},
    {"keywords", "Array<AnalyticsKeyword>"},
    {"impressionsAvailable",
     "boolean",
     kRequired,
     {" False when the store does not report impressions (Google Play exports)."}},
    {"sourcesAvailable",
     "boolean",
     kRequired,
     {" False when the store does not split traffic by source (Google Play exports)."}},
    {"message", "string | null"},
    {"updatedAt", "string | null"},
    {"stale",
     "boolean",
     kRequired,
     {" The cache is older than the refresh interval (the UI refreshes it)."}},
};

constexpr Declaration kAnalyticsDeclarations[] = {
    enumeration("AnalyticsSourceId", kAnalyticsSourceId),
    enumeration("AnalyticsState", kAnalyticsState),
    record("AnalyticsTotals", kAnalyticsTotals),
    record("AnalyticsDay", kAnalyticsDay),
    record("AnalyticsSource", kAnalyticsSource),
    record("AnalyticsCountry", kAnalyticsCountry),
    record("AnalyticsKeyword", kAnalyticsKeyword),
    record("StoreAnalytics", kStoreAnalytics),
};

}  // namespace

std::span<const Declaration> analytics_declarations() {
  return kAnalyticsDeclarations;
}

}  // namespace engine::api
