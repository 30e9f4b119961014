/*
 * Reads and writes the settings record for engine::settings. Reading goes through record
 * descriptors built from static field tables, and writing builds an ordered JSON object by hand.
 * from_value for either record first calls refuse_surplus_elements against the descriptor's field
 * count, then read_parsed. The alerts field re-enters AlertSettings::from_value, so a nested array
 * obeys the same length rule. Enums are written as their names through enum_name, and absent
 * optionals as null.
 */
#include "engine/settings/settings.h"

#include <nlohmann/json.hpp>

#include "quor-core/json/document.h"
#include "quor-core/json/source.h"

namespace engine::settings {
namespace {

namespace json = quor_core::json;
using json::Tag;

// The parsed reader refuses surplus array elements with a text of its own;
// a record's array form says "fewer elements in array", counting them all.
std::expected<void, json::JsonError> refuse_surplus_elements(const nlohmann::json& value,
                                                             std::size_t fields) {
  // Only an array with more elements than fields is refused; objects and shorter or equal arrays
  // go on. Example: a 20-element Settings array against 19 fields fails with invalid_length(20,
  // ...).
  if (!value.is_array() || value.size() <= fields) return {};
  return std::unexpected(
      json::JsonError{json::invalid_length(value.size(), "fewer elements in array")});
}

template <typename Record>
std::expected<Record, json::JsonError> read_record_value(const nlohmann::json& value) {
  // The check runs before read_parsed, so a too-long array gets this length text instead of the
  // parsed reader's own.
  TRY(refuse_surplus_elements(value, json_record(Tag<Record>{}).fields.size()));
  return json::read_parsed<Record>(value);
}

// Any store name is read here; saving keeps the two stores' lists only.
std::expected<DefaultMarkets, json::JsonError> read_default_markets(json::Source& source) {
  // A non-object fails with the "a map" type error before the source is entered. An empty object
  // gives an empty map, and a repeated store key keeps its last list because of operator[]
  // assignment.
  const json::Kind kind = TRY(source.peek());
  if (kind != json::Kind::kObject) return std::unexpected(json::wrong_type(source, kind, "a map"));
  TRY(source.enter_object());
  DefaultMarkets markets;
  std::string_view key;
  while (TRY(source.next_key(key))) {
    std::string store(key);
    TRY(source.enter_value());
    markets[std::move(store)] = TRY(json::read_value<std::vector<std::string>>(source));
  }
  TRY(source.leave_object());
  return markets;
}

// The nested record follows the same array rule as the whole one.
std::expected<AlertSettings, json::JsonError> read_alerts(json::Source& source) {
  // The nested value is read into a DOM first, so it can pass through AlertSettings::from_value
  // and its surplus-element check.
  nlohmann::json value;
  TRY(json::read_any(source, value));
  return AlertSettings::from_value(value);
}

// Copies the name into a std::string, so the JSON value owns its text.
template <typename E>
std::string enum_text(E value) {
  return std::string(enum_name(value));
}

// An empty optional writes null. An enum inside is written as its name, and any other type
// converts through nlohmann directly.
template <typename T>
nlohmann::ordered_json optional_value(const std::optional<T>& value) {
  if (!value) return nullptr;
  if constexpr (std::is_enum_v<T>) {
    return enum_text(*value);
  } else {
    return *value;
  }
}

// Keys are listed by hand in the same order as the AlertSettings descriptor. A member added to the
// struct is not written unless it is also listed here.
nlohmann::ordered_json alerts_value(const AlertSettings& alerts) {
  return nlohmann::ordered_json{
      {"enabled", alerts.enabled},
      {"threshold", alerts.threshold},
      {"osNotifications", alerts.os_notifications},
      {"onlyTop", alerts.only_top},
      {"crossTop3", alerts.cross_top3},
      {"crossTop10", alerts.cross_top10},
  };
}

}  // namespace

EnumNames json_enum_names(Tag<Theme>) {
  return kThemeNames;
}
EnumNames json_enum_names(Tag<CheckSpeed>) {
  return kCheckSpeedNames;
}
EnumNames json_enum_names(Tag<MetricDriver>) {
  return kMetricDriverNames;
}
EnumNames json_enum_names(Tag<CellDisplay>) {
  return kCellDisplayNames;
}
EnumNames json_enum_names(Tag<Effort>) {
  return kEffortNames;
}
EnumNames json_enum_names(Tag<UpdateChannel>) {
  return kUpdateChannelNames;
}

const json::RecordDescriptor& json_record(Tag<AlertSettings>) {
  using A = AlertSettings;
  // Function-local static constexpr tables, so the descriptor returned by reference lives for the
  // whole program. Only the two cross fields carry Presence::kDefaulted.
  static constexpr json::Field kFields[] = {
      json::field<&A::enabled>("enabled"),
      json::field<&A::threshold>("threshold"),
      json::field<&A::os_notifications>("osNotifications"),
      json::field<&A::only_top>("onlyTop"),
      json::field<&A::cross_top3>("crossTop3", json::Presence::kDefaulted),
      json::field<&A::cross_top10>("crossTop10", json::Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct AlertSettings", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(Tag<Settings>) {
  using S = Settings;
  // Entry order is the array-form element order. defaultMarkets and alerts use custom readers, and
  // only assistantAutoRunChecks carries Presence::kDefaulted.
  static constexpr json::Field kFields[] = {
      json::field<&S::theme>("theme"),
      json::field<&S::check_schedule>("checkSchedule"),
      json::field<&S::check_speed>("checkSpeed"),
      json::field<&S::parallel_apps>("parallelApps"),
      json::field<&S::default_markets, &read_default_markets>("defaultMarkets"),
      json::field<&S::metric_driver>("metricDriver"),
      json::field<&S::cell_display>("cellDisplay"),
      json::field<&S::ai_provider>("aiProvider"),
      json::field<&S::ai_model>("aiModel"),
      json::field<&S::ai_binary_path>("aiBinaryPath"),
      json::field<&S::ai_effort>("aiEffort"),
      json::field<&S::ai_concurrency>("aiConcurrency"),
      json::field<&S::ai_fallback>("aiFallback"),
      json::field<&S::alerts, &read_alerts>("alerts"),
      json::field<&S::blur_mode>("blurMode"),
      json::field<&S::update_channel>("updateChannel"),
      json::field<&S::auto_update>("autoUpdate"),
      json::field<&S::onboarded>("onboarded"),
      json::field<&S::assistant_auto_run_checks>("assistantAutoRunChecks",
                                                 json::Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct Settings", kFields};
  return kRecord;
}

std::expected<AlertSettings, json::JsonError> AlertSettings::from_value(
    const nlohmann::json& value) {
  return read_record_value<AlertSettings>(value);
}

std::expected<Settings, json::JsonError> Settings::from_value(const nlohmann::json& value) {
  return read_record_value<Settings>(value);
}

nlohmann::ordered_json Settings::to_value() const {
  // Starting from object() makes an empty map write {} rather than null. Stores come out in the
  // std::map's key order.
  nlohmann::ordered_json markets = nlohmann::ordered_json::object();
  for (const auto& [store, codes] : default_markets) markets[store] = codes;
  // Keys are written by hand in member order; a member added to Settings is not written unless it
  // is listed here too.
  return nlohmann::ordered_json{
      {"theme", enum_text(theme)},
      {"checkSchedule", enum_text(check_schedule)},
      {"checkSpeed", enum_text(check_speed)},
      {"parallelApps", parallel_apps},
      {"defaultMarkets", std::move(markets)},
      {"metricDriver", enum_text(metric_driver)},
      {"cellDisplay", enum_text(cell_display)},
      {"aiProvider", optional_value(ai_provider)},
      {"aiModel", optional_value(ai_model)},
      {"aiBinaryPath", optional_value(ai_binary_path)},
      {"aiEffort", enum_text(ai_effort)},
      {"aiConcurrency", ai_concurrency},
      {"aiFallback", ai_fallback},
      {"alerts", alerts_value(alerts)},
      {"blurMode", blur_mode},
      {"updateChannel", enum_text(update_channel)},
      {"autoUpdate", auto_update},
      {"onboarded", onboarded},
      {"assistantAutoRunChecks", assistant_auto_run_checks},
  };
}

}  // namespace engine::settings
