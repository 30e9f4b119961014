#include "console-apple/store_version.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "console-apple/paths.h"
#include "console-apple/reads.h"
#include "console-apple/request.h"
#include "console-apple/versions.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace console_apple {
namespace {

AppleConsoleError invalid_input(std::string message) {
  return AppleConsoleError::InvalidInput{std::move(message)};
}

// Sends `data` to the versions' path `path` and reads the one version the
// answer holds.
std::expected<AppStoreVersion, AppleConsoleError> write_version(const AscClient& client,
                                                                netkit::HttpMethod method,
                                                                const std::string& path,
                                                                nlohmann::json data,
                                                                std::stop_token stop) {
  const nlohmann::json body = {{"data", std::move(data)}};
  const std::string url = TRY(join_asc_path(client.base_url(), path));
  nlohmann::json answer = TRY(send_asc_request(client, method, url, &body, std::move(stop)));
  return parse_app_store_version(TRY(single_resource_data(std::move(answer))));
}

}  // namespace

std::expected<SettledVersion, AppleConsoleError> ensure_store_version(
    const AscClient& client, std::string_view app_id, std::string_view version_string,
    AscPlatform platform, std::stop_token stop) {
  const std::string wanted(quor_core::utf8::trim_white_space(version_string));
  if (!parse_version_parts(wanted)) {
    return std::unexpected(invalid_input("invalid version string '" + wanted + "'"));
  }
  const std::vector<AppStoreVersion> versions =
      TRY(list_app_store_versions(client, app_id, platform, stop));
  if (const AppStoreVersion* editable = find_editable_store_version(versions)) {
    if (editable->version_string == wanted) {
      return SettledVersion{*editable, {VersionActionKind::Reused, std::nullopt}};
    }
    TRY(check_asc_resource_id(editable->id));
    nlohmann::json data = {{"type", "appStoreVersions"},
                           {"id", editable->id},
                           {"attributes", {{"versionString", wanted}}}};
    AppStoreVersion renamed =
        TRY(write_version(client, netkit::HttpMethod::Patch, "v1/appStoreVersions/" + editable->id,
                          std::move(data), std::move(stop)));
    return SettledVersion{std::move(renamed),
                          {VersionActionKind::Renamed, editable->version_string}};
  }
  if (std::ranges::find(versions, wanted, &AppStoreVersion::version_string) != versions.end()) {
    return std::unexpected(invalid_input("version " + wanted +
                                         " already exists and is not editable; pick a newer "
                                         "version"));
  }
  TRY(check_asc_resource_id(app_id));
  nlohmann::json data = {
      {"type", "appStoreVersions"},
      {"attributes", {{"platform", to_text(platform)}, {"versionString", wanted}}},
      {"relationships", {{"app", {{"data", {{"type", "apps"}, {"id", app_id}}}}}}}};
  AppStoreVersion created = TRY(write_version(
      client, netkit::HttpMethod::Post, "v1/appStoreVersions", std::move(data), std::move(stop)));
  return SettledVersion{std::move(created), {VersionActionKind::Created, std::nullopt}};
}

}  // namespace console_apple
