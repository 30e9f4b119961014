/*
 * Checks how popularity, job, settings, import and export actions are read from JSON through the
 * same ActionCase table used for the other actions. Each input, in object or array form, must
 * yield either the expected Action or the exact error text. Small helpers build the expected
 * values, including the error for an unknown popularity source, whose list of names is fixed by
 * kSources.
 */
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/action_cases.h"

namespace engine::api {
namespace {

using quor_core::ImportFormat;
using quor_core::PopularitySource;
using quor_core::Store;

// Tail shared by every unknown-source error, listing the three accepted source names.
constexpr std::string_view kSources =
    "expected one of `apple_ads`, `google_ads_planner`, `imported`";

// Puts the offending name in front, so unknown_source("google") gives the full message the reader
// reports.
std::string unknown_source(std::string_view name) {
  return "unknown variant `" + std::string(name) + "`, " + std::string(kSources);
}

// Wraps a source and its credentials as the expected PopularityConnect.
Action connect(PopularitySource source, PopularityCredentials credentials) {
  return PopularityConnect{.source = source, .credentials = std::move(credentials)};
}

// The action's source is a bare name, a one-key map or an array element. A number is rejected here
// even though the credentials' tag accepts an index, and a connect without a source reports that
// before anything about credentials.
TEST(PopularityActions, SourcesAreNamesOnly) {
  const Action imported = PopularityDisconnect{.source = PopularitySource::Imported};
  const std::vector<ActionCase> cases = {
      {R"({"type": "popularity.disconnect", "source": "imported"})", imported},
      {R"({"type": "popularity.disconnect", "source": {"imported": null}})", imported},
      {R"(["popularity.disconnect", "imported"])", imported},
      {R"({"type": "popularity.disconnect", "source": 2})",
       "invalid type: integer `2`, expected string or map"},
      {R"({"type": "popularity.disconnect", "source": "google"})", unknown_source("google")},
      {R"({"type": "popularity.disconnect"})", "missing field `source`"},
      {R"({"type": "popularity.connect"})", "missing field `source`"},
  };
  expect_actions(cases);
}

TEST(PopularityActions, CredentialsAreTaggedByTheirSource) {
  // Unknown keys such as label or developerToken are ignored and a null orgId is accepted. A
  // teamId of the wrong type is reported ahead of the missing clientId.
  const AppleAdsCredentials apple{
      .client_id = "c", .team_id = "t", .key_id = "k", .private_key_pem = "p"};
  // Here the credentials' source may be the index 1. A null loginCustomerId is accepted, but a
  // null oauthClientId is rejected as not a string.
  const GoogleAdsPlannerCredentials google{
      .developer_token = "d", .customer_id = "123-456", .refresh_token = "r"};
  // Imported credentials take an optional store after the file name and content, written as a name
  // or a one-key map; an unknown store name is rejected.
  const ImportedCredentials file{.file_name = "f.csv", .content = "a,b"};
  // Source indexes run from 0 to 2, so 3 is out of range and 1.0 is refused as a float. Names and
  // keys are case sensitive, and an unknown tag name is reported before the clientId fault. In
  // array form the counted length leaves out the tag: apple_ads expects five fields, imported
  // expects three, and google_ads_planner is accepted with its three required ones.
  const std::vector<ActionCase> cases = {
      {R"({"type": "popularity.connect", "source": "apple_ads",
           "credentials": {"source": "apple_ads", "clientId": "c", "teamId": "t", "keyId": "k",
                           "privateKeyPem": "p", "orgId": null, "label": "x",
                           "developerToken": "y"}})",
       connect(PopularitySource::AppleAds, apple)},
      {R"({"type": "popularity.connect", "source": "apple_ads",
           "credentials": {"source": "apple_ads", "clientId": "c", "keyId": "k",
                           "privateKeyPem": "p"}})",
       "missing field `teamId`"},
      {R"({"type": "popularity.connect", "source": "apple_ads",
           "credentials": {"source": "apple_ads", "teamId": 1}})",
       "invalid type: integer `1`, expected a string"},
      {R"({"type": "popularity.connect", "source": "google_ads_planner",
           "credentials": {"source": 1, "developerToken": "d", "customerId": "123-456",
                           "refreshToken": "r", "loginCustomerId": null}})",
       connect(PopularitySource::GoogleAdsPlanner, google)},
      {R"({"type": "popularity.connect", "source": "google_ads_planner",
           "credentials": {"source": 1, "developerToken": "d", "customerId": "c",
                           "refreshToken": "r", "oauthClientId": null}})",
       "invalid type: null, expected a string"},
      {R"({"type": "popularity.connect", "source": "imported",
           "credentials": {"source": "imported", "fileName": "f.csv", "content": "a,b"}})",
       connect(PopularitySource::Imported, file)},
      {R"({"type": "popularity.connect", "source": "imported",
           "credentials": ["imported", "f.csv", "a,b", {"google": null}]})",
       connect(
           PopularitySource::Imported,
           ImportedCredentials{.file_name = "f.csv", .content = "a,b", .store = Store::Google})},
      {R"({"type": "popularity.connect", "source": "imported",
           "credentials": {"source": "imported", "fileName": "f", "content": "", "store": "play"}})",
       "unknown variant `play`, expected `apple` or `google`"},
      // The reader does not compare the two sources.
      {R"({"type": "popularity.connect", "source": "apple_ads",
           "credentials": {"source": 2, "fileName": "f.csv", "content": "a,b"}})",
       connect(PopularitySource::AppleAds, file)},
      {R"({"type": "popularity.connect", "source": "apple_ads", "credentials": {"source": 3}})",
       "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {R"({"type": "popularity.connect", "source": "apple_ads", "credentials": {"source": 1.0}})",
       "invalid type: floating point `1.0`, expected variant identifier"},
      {R"({"type": "popularity.connect", "source": "apple_ads",
           "credentials": {"source": "Apple_ads", "clientId": 1}})",
       unknown_source("Apple_ads")},
      {R"({"type": "popularity.connect", "source": "apple_ads",
           "credentials": {"Source": "apple_ads"}})",
       "missing field `source`"},
      {R"({"type": "popularity.connect", "source": "apple_ads", "credentials": []})",
       "missing field `source`"},
      {R"({"type": "popularity.connect", "source": "apple_ads", "credentials": "x"})",
       R"(invalid type: string "x", expected internally tagged enum PopularityCredentials)"},
      {R"(["popularity.connect", "google_ads_planner", ["google_ads_planner", "d", "123-456", "r"]])",
       connect(PopularitySource::GoogleAdsPlanner, google)},
      {R"(["popularity.connect", "apple_ads", ["apple_ads", "c", "t"]])",
       "invalid length 2, expected struct variant PopularityCredentials::AppleAds with 5 "
       "elements"},
      {R"(["popularity.connect", "imported", ["imported"]])",
       "invalid length 0, expected struct variant PopularityCredentials::Imported with 3 "
       "elements"},
      {R"(["popularity.connect", "imported", ["imported", "a", "b", null, "x"]])",
       "invalid length 4, expected 3 elements in sequence"},
  };
  expect_actions(cases);
}

// Builds the expected SettingsSave by parsing text, so the settings value is compared as JSON and
// the reordered object in the first case still matches.
Action settings(std::string_view json) {
  return SettingsSave{.settings = JsonValue(nlohmann::json::parse(json))};
}

// jobId must be a string but may be empty. settings accepts any JSON value, including null, a
// number or an array, but must be present.
TEST(DataActions, JobsAndSettings) {
  const std::vector<ActionCase> cases = {
      {R"({"type": "job.stop", "jobId": 12})", "invalid type: integer `12`, expected a string"},
      {R"({"type": "job.stop", "jobId": ""})", JobStop{.job_id = ""}},
      {R"({"type": "settings.save", "settings": {"theme": "dark", "autoUpdate": true}})",
       settings(R"({"autoUpdate": true, "theme": "dark"})")},
      {R"({"type": "settings.save", "settings": null})", settings("null")},
      {R"({"type": "settings.save", "settings": 5})", settings("5")},
      {R"(["settings.save", [-1, 2.5, "x"]])", settings(R"([-1, 2.5, "x"])")},
      {R"({"type": "settings.save"})", "missing field `settings`"},
      {R"(["settings.save"])",
       "invalid length 0, expected struct variant Action::SettingsSave with 1 element"},
  };
  expect_actions(cases);
}

// The array form of import.file lists path, format, folderId, preview, projectId and store in that
// order. A null skips folderId, and one or seven elements are rejected against the six expected.
TEST(DataActions, ImportsAndExports) {
  const ImportFile csv{.path = "/tmp/k.csv", .format = ImportFormat::Csv};
  // preview must be a real boolean, format names are case sensitive, and a missing path is
  // reported before anything else. Export formats take a name or a one-key map and are limited to
  // csv, xlsx and json.
  const std::vector<ActionCase> cases = {
      {R"({"type": "import.file", "path": "/tmp/k.csv", "format": "csv"})", csv},
      {R"(["import.file", "/tmp/k.csv", "csv"])", csv},
      {R"(["import.file", "p", "astro", null, true, "12", "google"])",
       ImportFile{.path = "p",
                  .format = ImportFormat::Astro,
                  .preview = true,
                  .project_id = "12",
                  .store = Store::Google}},
      {R"({"type": "import.file", "path": "", "format": "csv", "folderId": "3"})",
       ImportFile{.path = "", .format = ImportFormat::Csv, .folder_id = "3"}},
      {R"({"type": "import.file", "path": "p", "format": "csv", "preview": "yes"})",
       R"(invalid type: string "yes", expected a boolean)"},
      {R"({"type": "import.file", "path": "p", "format": "CSV"})",
       "unknown variant `CSV`, expected `astro` or `csv`"},
      {R"({"type": "import.file", "format": "csv"})", "missing field `path`"},
      {R"({"type": "import.file"})", "missing field `path`"},
      {R"(["import.file", "p"])",
       "invalid length 1, expected struct variant Action::ImportFile with 6 elements"},
      {R"(["import.file", "p", "csv", null, true, "12", "google", "x"])",
       "invalid length 7, expected 6 elements in sequence"},
      {R"({"type": "export.board", "format": "csv"})", "missing field `projectId`"},
      {R"({"type": "export.history", "projectId": "12", "format": "pdf"})",
       "unknown variant `pdf`, expected one of `csv`, `xlsx`, `json`"},
      {R"(["export.board", "12", "xlsx"])",
       ExportBoard{.project_id = "12", .format = ExportFormat::Xlsx}},
      {R"({"type": "export.history", "projectId": "12", "format": {"json": null}})",
       ExportHistory{.project_id = "12", .format = ExportFormat::Json}},
  };
  expect_actions(cases);
}

}  // namespace
}  // namespace engine::api
