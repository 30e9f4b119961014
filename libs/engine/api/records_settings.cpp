// Settings and the snapshot.
#include "engine/api/declaration_groups.h"
#include "engine/settings/setting_enums.h"
#include "quor-core/choices.h"

namespace engine::api {
namespace {

constexpr Field kAlertSettings[] = {
    {"enabled", "boolean"},
    {"threshold",
     "number",
     kRequired,
     {" Minimum absolute rank move to alert on (`>= N` places)."}},
    {"osNotifications", "boolean"},
    {"onlyTop", "number"},
    {"crossTop3", "boolean", kRequired, {" Alert when a rank enters or leaves the top 3."}},
    {"crossTop10", "boolean", kRequired, {" Alert when a rank enters or leaves the top 10."}},
};

constexpr Field kSettings[] = {
    {"theme", "Theme"},
    {"checkSchedule",
     "Schedule",
     kRequired,
     {" Global auto-check schedule (`inherit` is not valid here)."}},
    {"checkSpeed", "CheckSpeed"},
    {"parallelApps", "number", kRequired, {" Projects checked at the same time (1..=4)."}},
    // A fixed type text: a record keyed by store, not a generated map.
    {"defaultMarkets", "Record<Store, string[]>"},
    {"metricDriver",
     "MetricDriver",
     kRequired,
     {" Which metric drives colours, verdicts and opportunity scoring."}},
    {"cellDisplay", "CellDisplay"},
    {"aiProvider", "AiProviderId | null"},
    {"aiModel", "string | null"},
    {"aiBinaryPath",
     "string | null",
     kRequired,
     {" Pinned installation of the selected provider (`None` = first found)."}},
    {"aiEffort", "Effort"},
    {"aiConcurrency", "number"},
    {"aiFallback", "boolean"},
    {"alerts", "AlertSettings"},
    {"blurMode", "boolean"},
    {"updateChannel", "UpdateChannel"},
    {"autoUpdate", "boolean"},
    {"onboarded", "boolean"},
    {"assistantAutoRunChecks",
     "boolean",
     kRequired,
     {" Let the assistant start read-only rank checks without asking (every",
      " other proposed change waits for `assistant.apply`). Default off."}},
};

constexpr Field kSnapshot[] = {
    {"projects", "Array<ProjectSummary>"},
    {"folders", "Array<Folder>"},
    {"jobs", "Array<Job>"},
    {"settings", "Settings"},
};

constexpr Declaration kSettingsDeclarations[] = {
    enumeration("AiProviderId", quor_core::kAiProviderIdNames),
    enumeration("Theme", settings::kThemeNames),
    enumeration("CheckSpeed", settings::kCheckSpeedNames),
    enumeration("MetricDriver", settings::kMetricDriverNames),
    enumeration("CellDisplay", settings::kCellDisplayNames),
    enumeration("Effort", settings::kEffortNames),
    enumeration("UpdateChannel", settings::kUpdateChannelNames),
    record("AlertSettings", kAlertSettings),
    record("Settings", kSettings),
    record("Snapshot", kSnapshot),
};

}  // namespace

std::span<const Declaration> settings_declarations() {
  return kSettingsDeclarations;
}

}  // namespace engine::api
