#pragma once

// The application settings: one record the page edits ("settings.save") and
// reads (in the snapshot), read, written and declared from its one field
// table (records_settings.cpp). Readers load it afresh from the database
// each time they need a choice (settings/settings_storage.h); nothing keeps
// a copy.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/setting_enums.h"
#include "quor-core/choices.h"
#include "quor-core/json/error.h"
#include "quor-core/json/record.h"

namespace engine::api {

// When a rank move after a check becomes an alert.
struct AlertSettings {
  bool enabled = true;
  std::uint32_t threshold = 5;  // a move of this many places or more
  bool os_notifications = true;
  std::uint32_t only_top = 100;  // moves that stay below this rank are ignored
  bool cross_top3 = true;        // entering or leaving the top 3 alerts even when small
  bool cross_top10 = true;

  static std::expected<AlertSettings, quor_core::json::JsonError> from_value(
      const nlohmann::json& value);

  friend bool operator==(const AlertSettings&, const AlertSettings&) = default;
};

// Store name ("apple", "google") to the country codes a new project of that
// store starts with; key order puts "apple" first.
using DefaultMarkets = std::map<std::string, std::vector<std::string>>;

// Members in the order of the stored text and of the array form. A saved
// record never holds the Inherit schedule, keeps both counts in 1..4 and
// holds exactly the two stores' market lists.
struct Settings {
  Theme theme = Theme::System;
  quor_core::CheckSchedule check_schedule = quor_core::CheckSchedule::Off;
  CheckSpeed check_speed = CheckSpeed::Normal;
  std::uint32_t parallel_apps = 2;  // projects whose jobs run at once
  DefaultMarkets default_markets;
  MetricDriver metric_driver = MetricDriver::Estimate;
  CellDisplay cell_display = CellDisplay::Rank;
  std::optional<quor_core::AiProviderId> ai_provider;
  std::optional<std::string> ai_model;
  std::optional<std::string> ai_binary_path;  // a pinned installation; none takes the first found
  Effort ai_effort = Effort::Medium;
  std::uint32_t ai_concurrency = 2;  // AI requests at once
  bool ai_fallback = true;           // try the next ready provider when the chosen one fails
  AlertSettings alerts;
  bool blur_mode = false;  // the page hides app names and icons
  UpdateChannel update_channel = UpdateChannel::Stable;
  bool auto_update = true;  // one update check after start-up
  bool onboarded = false;
  bool assistant_auto_run_checks = false;  // the assistant may start rank checks unasked

  // Reads the object form (unknown members skipped; the three AI choices
  // and assistantAutoRunChecks may be absent) or the array form (18 or 19
  // elements). Error texts are the record reader's.
  static std::expected<Settings, quor_core::json::JsonError> from_value(
      const nlohmann::json& value);

  // Every member, in declaration order at both levels; an absent choice is
  // null.
  nlohmann::ordered_json to_value() const;

  friend bool operator==(const Settings&, const Settings&) = default;
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AlertSettings>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<Settings>);

// The enumeration's name ("system", "fast", ...).
template <typename E>
std::string_view enum_name(E value) {
  return json_enum_names(quor_core::json::Tag<E>{})[static_cast<std::size_t>(value)];
}

}  // namespace engine::api
