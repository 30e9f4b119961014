/*
 * Declares the store analytics record the page receives and its to_value writer, which produces
 * ordered JSON. StoreAnalytics carries a connection flag and a state, two AnalyticsTotals, and
 * lists of daily, per-source, per-country and per-keyword rows. AnalyticsState gets its names
 * through the json_enum_names overload declared here.
 */
#pragma once

// A project's store analytics as the page receives them, written from the
// field tables of records_analytics.cpp in declared order.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/record.h"
#include "quor-core/time.h"

namespace engine::api {

// The traffic sources, in their declared order.
inline constexpr std::array<std::string_view, 5> kAnalyticsSourceIds = {
    "search", "browse", "web_referrer", "app_referrer", "other"};

// The underlying values run from 0 (Disconnected) to 6 (Error) in the order listed.
enum class AnalyticsState : std::uint8_t {
  Disconnected,
  NeedsSetup,
  NotLoaded,
  Requested,
  Pending,
  Ready,
  Error,
};

struct AnalyticsTotals {
  std::uint64_t impressions = 0;
  std::uint64_t page_views = 0;
  std::uint64_t downloads = 0;
  double conversion_pct = 0;
};

// day is plain text here; this header gives it no format.
struct AnalyticsDay {
  std::string day;
  std::uint64_t impressions = 0;
  std::uint64_t page_views = 0;
  std::uint64_t downloads = 0;
};

// source is a view, so it should point at one of the static kAnalyticsSourceIds strings, which
// outlive any record.
struct AnalyticsSource {
  std::string_view source;  // one of kAnalyticsSourceIds
  std::uint64_t impressions = 0;
  std::uint64_t downloads = 0;
};

struct AnalyticsCountry {
  std::string country;
  std::uint64_t page_views = 0;
  std::uint64_t downloads = 0;
  double conversion_pct = 0;
};

struct AnalyticsKeyword {
  std::string keyword_id;
  std::string label;
  // Either rank may be absent independently of the other.
  std::optional<std::uint32_t> rank_now;
  std::optional<std::uint32_t> rank_then;
  double search_share_pct = 0;
};

struct StoreAnalytics {
  std::int64_t project_id = 0;
  bool connected = false;
  AnalyticsState state = AnalyticsState::Disconnected;
  // A view, not an owned string: the text it refers to must outlive the record.
  std::string_view provider;
  std::uint32_t days = 0;
  AnalyticsTotals totals;
  AnalyticsTotals previous;
  std::vector<AnalyticsDay> daily;
  std::vector<AnalyticsSource> sources;
  std::vector<AnalyticsCountry> countries;
  std::vector<AnalyticsKeyword> keywords;
  bool impressions_available = false;
  bool sources_available = false;
  std::optional<std::string> message;
  // Absent until a time is set; the comment's whole-second rule applies only when it is written.
  std::optional<quor_core::TimePoint> updated_at;  // written in whole seconds
  bool stale = false;
};

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<AnalyticsState>);

nlohmann::ordered_json to_value(const StoreAnalytics& analytics);

}  // namespace engine::api
