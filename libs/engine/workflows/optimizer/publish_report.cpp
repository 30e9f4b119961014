/*
 * Turns the typed App Store and Google Play publish reports into the JSON trees stored as the
 * document's last publish. Enumerations become lower-case names by indexing fixed tables, or_null
 * writes absent texts as null, and both reports' locale rows share one field-change writer.
 */
#include "engine/workflows/optimizer/publish_report.h"

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/base/json_writers.h"

namespace engine::workflows::optimizer {
namespace {

// Indexed by PublishAction's value, so the names must stay in the enum's declaration order; the
// version table below follows the same rule for VersionAction::Kind.
constexpr std::array<std::string_view, 4> kPublishActionNames = {"created", "updated", "unchanged",
                                                                 "failed"};
constexpr std::array<std::string_view, 3> kVersionActionNames = {"reused", "created", "renamed"};

std::string_view name_of(PublishAction action) {
  return kPublishActionNames[static_cast<std::size_t>(action)];
}

nlohmann::json field_changes_to_value(const std::vector<PublishFieldChange>& changes) {
  nlohmann::json out = nlohmann::json::array();
  // A field that had no text is written with before as null; after is always a string.
  for (const PublishFieldChange& change : changes) {
    out.push_back({{"field", quor_core::to_text(change.field)},
                   {"before", or_null(change.before)},
                   {"after", change.after}});
  }
  return out;
}

nlohmann::json version_action_to_value(const VersionAction& action) {
  nlohmann::json out = {{"kind", kVersionActionNames[static_cast<std::size_t>(action.kind)]}};
  // from is written only for a renamed version, e.g. {"kind":"renamed","from":"1.0"}; the other
  // kinds write kind alone.
  if (action.kind == VersionAction::Kind::Renamed) out["from"] = action.from;
  return out;
}

}  // namespace

nlohmann::json to_value(const AppStorePublishReport& report) {
  nlohmann::json locales = nlohmann::json::array();
  for (const PublishChange& change : report.locales) {
    locales.push_back({{"locale", change.locale},
                       {"action", name_of(change.action)},
                       {"fields", field_changes_to_value(change.fields)},
                       {"notes", change.notes},
                       {"error", or_null(change.error)}});
  }
  // submitted_for_review is the constant false, not read from the report.
  return {{"app_id", report.app_id},
          {"platform", report.platform},
          {"version_id", report.version_id},
          {"version_string", report.version_string},
          {"version_action", version_action_to_value(report.version_action)},
          {"locales", std::move(locales)},
          {"warnings", report.warnings},
          {"submitted_for_review", false}};
}

nlohmann::json to_value(const GooglePlayPublishReport& report) {
  nlohmann::json locales = nlohmann::json::array();
  for (const PlayLocaleChange& change : report.locales) {
    locales.push_back({{"locale", change.locale},
                       {"action", name_of(change.action)},
                       {"fields", field_changes_to_value(change.fields)}});
  }
  // Details keep the console's own field names as text, while the locale rows above name quor_core
  // fields.
  nlohmann::json details = nlohmann::json::array();
  for (const PlayFieldDetail& detail : report.details) {
    details.push_back(
        {{"field", detail.field}, {"before", or_null(detail.before)}, {"after", detail.after}});
  }
  return {{"package", report.package},     {"locales", std::move(locales)},
          {"details", std::move(details)}, {"warnings", report.warnings},
          {"committed", report.committed}, {"sent_for_review", report.sent_for_review}};
}

}  // namespace engine::workflows::optimizer
