// Settings and the snapshot.
#include <nlohmann/json.hpp>

#include "engine/api/declaration_groups.h"
#include "engine/api/record_fields.h"
#include "engine/api/settings.h"
#include "engine/api/snapshot.h"
#include "quor-core/choices.h"
#include "quor-core/json/document.h"
#include "quor-core/json/source.h"

namespace engine::api {
namespace {

namespace json = quor_core::json;
using json::Tag;

// The parsed reader refuses surplus array elements with a text of its own;
// a record's array form says "fewer elements in array", counting them all.
std::expected<void, json::JsonError> refuse_surplus_elements(const nlohmann::json& value,
                                                             std::size_t fields) {
  // Only an array with more elements than the record has fields is refused here; objects, other
  // values and arrays of the field count or fewer pass through to the parsed reader. Example: a
  // 20-element Settings array against the 19 entries of kSettings fails with invalid_length(20,
  // "fewer elements in array"), and a 19-element one goes on.
  if (!value.is_array() || value.size() <= fields) return {};
  return std::unexpected(
      json::JsonError{json::invalid_length(value.size(), "fewer elements in array")});
}

// The length check runs against the field count of the record's own descriptor before read_parsed
// sees the value, so a too-long array gets this file's length error rather than the parsed
// reader's text; anything else is left entirely to read_parsed.
template <typename Record>
std::expected<Record, json::JsonError> read_record_value(const nlohmann::json& value) {
  TRY(refuse_surplus_elements(value, json_record(Tag<Record>{}).fields.size()));
  return json::read_parsed<Record>(value);
}

// Any store name is read here; saving keeps the two stores' lists only.
std::expected<DefaultMarkets, json::JsonError> read_default_markets(json::Source& source) {
  // Peeking first lets a non-object fail with the "a map" type error before anything is entered.
  // TRY passes any error from the source straight up, so one bad list ends the whole read.
  const json::Kind kind = TRY(source.peek());
  if (kind != json::Kind::kObject) return std::unexpected(json::wrong_type(source, kind, "a map"));
  TRY(source.enter_object());
  DefaultMarkets markets;
  std::string_view key;
  // An empty object ends the loop at once and yields an empty map. Each key is copied into an
  // owned string before the value is entered, and a repeated store key overwrites the earlier list
  // because the map is assigned through operator[].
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
  // The nested value is first read whole into a DOM and then goes through
  // AlertSettings::from_value, so an alerts array longer than its 6 fields gets the same
  // surplus-element error as the top-level record.
  nlohmann::json value;
  TRY(json::read_any(source, value));
  return AlertSettings::from_value(value);
}

// Records written in this order at both levels (the stored text and the
// array form follow it). Older stored records may lack crossTop3,
// crossTop10 and assistantAutoRunChecks: they read as their defaults.
constexpr Field kAlertSettings[] = {
    field<&AlertSettings::enabled>("enabled", "boolean"),
    field<&AlertSettings::threshold>("threshold", "number", kRequired,
                                     {" Minimum absolute rank move to alert on (`>= N` places)."}),
    field<&AlertSettings::os_notifications>("osNotifications", "boolean"),
    field<&AlertSettings::only_top>("onlyTop", "number"),
    defaulted_when_absent(field<&AlertSettings::cross_top3>(
        "crossTop3", "boolean", kRequired, {" Alert when a rank enters or leaves the top 3."})),
    defaulted_when_absent(field<&AlertSettings::cross_top10>(
        "crossTop10", "boolean", kRequired, {" Alert when a rank enters or leaves the top 10."})),
};

// One table serves three uses: reading through reader_of in json_record, ordered writing through
// write_fields_in_order in Settings::to_value, and the declared record. Reordering its entries
// therefore changes the array form and the stored key order together. defaultMarkets and alerts
// bring their own readers, and alerts is also written through nested with kAlertSettings.
constexpr Field kSettings[] = {
    field<&Settings::theme>("theme", "Theme"),
    field<&Settings::check_schedule>(
        "checkSchedule", "Schedule", kRequired,
        {" Global auto-check schedule (`inherit` is not valid here)."}),
    field<&Settings::check_speed>("checkSpeed", "CheckSpeed"),
    field<&Settings::parallel_apps>("parallelApps", "number", kRequired,
                                    {" Projects checked at the same time (1..=4)."}),
    // A fixed type text: a record keyed by store, not a generated map.
    field<&Settings::default_markets, &read_default_markets>("defaultMarkets",
                                                             "Record<Store, string[]>"),
    field<&Settings::metric_driver>(
        "metricDriver", "MetricDriver", kRequired,
        {" Which metric drives colours, verdicts and opportunity scoring."}),
    field<&Settings::cell_display>("cellDisplay", "CellDisplay"),
    field<&Settings::ai_provider>("aiProvider", "AiProviderId | null"),
    field<&Settings::ai_model>("aiModel", "string | null"),
    field<&Settings::ai_binary_path>(
        "aiBinaryPath", "string | null", kRequired,
        {" Pinned installation of the selected provider (`None` = first found)."}),
    field<&Settings::ai_effort>("aiEffort", "Effort"),
    field<&Settings::ai_concurrency>("aiConcurrency", "number"),
    field<&Settings::ai_fallback>("aiFallback", "boolean"),
    field<&Settings::alerts, &read_alerts, &nested<kAlertSettings, AlertSettings>>("alerts",
                                                                                   "AlertSettings"),
    field<&Settings::blur_mode>("blurMode", "boolean"),
    field<&Settings::update_channel>("updateChannel", "UpdateChannel"),
    field<&Settings::auto_update>("autoUpdate", "boolean"),
    field<&Settings::onboarded>("onboarded", "boolean"),
    defaulted_when_absent(field<&Settings::assistant_auto_run_checks>(
        "assistantAutoRunChecks", "boolean", kRequired,
        {" Let the assistant start read-only rank checks without asking (every",
         " other proposed change waits for `assistant.apply`). Default off."})),
};

static_assert(every_field_written(kAlertSettings) && every_field_written(kSettings));

// Fits the free to_value overload of each element type into written_field's writer slot; kSnapshot
// uses it for projects, folders and jobs.
template <typename R>
nlohmann::json record_value(const R& record) {
  return to_value(record);
}

// Settings is written through its member to_value, so the settings object inside the snapshot
// keeps the kSettings key order.
nlohmann::ordered_json settings_value(const Settings& settings) {
  return settings.to_value();
}

// Holds only written_field entries. The snapshot is written and declared here, but no descriptor
// in this file reads it.
constexpr Field kSnapshot[] = {
    written_field<&Snapshot::projects, &record_value<ProjectSummary>>("projects",
                                                                      "Array<ProjectSummary>"),
    written_field<&Snapshot::folders, &record_value<Folder>>("folders", "Array<Folder>"),
    written_field<&Snapshot::jobs, &record_value<Job>>("jobs", "Array<Job>"),
    written_field<&Snapshot::settings, &settings_value>("settings", "Settings"),
};

// Lists the enumerations before the records. AlertSettings comes before the Settings that nests
// it, and Settings comes before the Snapshot that holds it. The enumeration names come from the
// name tables in setting_enums.h and quor-core choices.
constexpr Declaration kSettingsDeclarations[] = {
    enumeration("AiProviderId", quor_core::kAiProviderIdNames),
    enumeration("Theme", kThemeNames),
    enumeration("CheckSpeed", kCheckSpeedNames),
    enumeration("MetricDriver", kMetricDriverNames),
    enumeration("CellDisplay", kCellDisplayNames),
    enumeration("Effort", kEffortNames),
    enumeration("UpdateChannel", kUpdateChannelNames),
    record("AlertSettings", kAlertSettings),
    record("Settings", kSettings),
    record("Snapshot", kSnapshot),
};

}  // namespace

// The array has static storage, so the returned span stays valid for the whole program.
std::span<const Declaration> settings_declarations() {
  return kSettingsDeclarations;
}

// Each overload hands back its enum's name table. enum_name indexes that table by the enumerator's
// underlying value, so table order must follow enumerator order: Theme::Dark is 2, which gives
// "dark".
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

// read_record_value takes fields.size() from this descriptor for its length check.
const json::RecordDescriptor& json_record(Tag<AlertSettings>) {
  return reader_of<kAlertSettings>("struct AlertSettings");
}

const json::RecordDescriptor& json_record(Tag<Settings>) {
  return reader_of<kSettings>("struct Settings");
}

// An array of more than 6 elements fails before any field is read.
std::expected<AlertSettings, json::JsonError> AlertSettings::from_value(
    const nlohmann::json& value) {
  return read_record_value<AlertSettings>(value);
}

// An array of more than 19 elements fails before any field is read. The nested alerts value is
// checked again against its own 6 fields.
std::expected<Settings, json::JsonError> Settings::from_value(const nlohmann::json& value) {
  return read_record_value<Settings>(value);
}

// The output follows kSettings order, which is why an ordered_json is returned.
nlohmann::ordered_json Settings::to_value() const {
  return write_fields_in_order(kSettings, this);
}

// Unlike Settings::to_value, this uses write_fields into a plain nlohmann::json, whose object keys
// sort by byte.
nlohmann::json to_value(const Snapshot& snapshot) {
  return write_fields(kSnapshot, &snapshot);
}

}  // namespace engine::api
