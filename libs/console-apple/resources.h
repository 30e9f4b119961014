#pragma once

// App Store Connect answers in JSON:API form: a resource is an object with
// an "id", a "type" and an "attributes" object. These read resources into
// the client's records. An attribute is there only when it is a JSON text
// (null, numbers and the rest count as absent) and is taken as received.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "console-apple/error.h"

namespace console_apple {

struct AscApp {
  std::string id;
  std::string name;       // empty when absent
  std::string bundle_id;  // empty when absent
  std::optional<std::string> sku;
  std::optional<std::string> primary_locale;
};

struct AppInfo {
  std::string id;
  std::optional<std::string> state;  // "state", else "appStoreState"
};

struct AppInfoLocalization {
  std::string id;
  std::string locale;
  std::optional<std::string> name;
  std::optional<std::string> subtitle;
};

enum class AscPlatform { Ios, MacOs };

// "IOS" or "MAC_OS", as the API writes them.
std::string_view to_text(AscPlatform platform);

struct AppStoreVersion {
  std::string id;
  std::string version_string;
  std::optional<AscPlatform> platform;  // none for any other text
  std::optional<std::string> state;     // "appVersionState", else "appStoreState"
  std::optional<std::string> created_date;
};

struct VersionLocalization {
  std::string id;
  std::string locale;
  std::optional<std::string> keywords;
  std::optional<std::string> description;
  std::optional<std::string> promotional_text;
  std::optional<std::string> whats_new;
  std::optional<std::string> marketing_url;
  std::optional<std::string> support_url;
};

// The "id" text of a resource; UnexpectedResponse "resource without id".
std::expected<std::string, AppleConsoleError> asc_resource_id(const nlohmann::json& resource);

// The text at /attributes/{name}, when it is one.
std::optional<std::string> asc_attribute(const nlohmann::json& resource, std::string_view name);

// The one resource object in an answer's "data" (create and update
// answers); UnexpectedResponse "expected a single resource in 'data'".
std::expected<nlohmann::json, AppleConsoleError> single_resource_data(nlohmann::json answer);

// Each reads the id, then the required attributes in declaration order, so
// a resource missing both reports the id; a missing required attribute is
// UnexpectedResponse "missing attribute '{}'".
std::expected<AscApp, AppleConsoleError> parse_asc_app(const nlohmann::json& resource);
std::expected<AppInfo, AppleConsoleError> parse_app_info(const nlohmann::json& resource);
std::expected<AppInfoLocalization, AppleConsoleError> parse_app_info_localization(
    const nlohmann::json& resource);
std::expected<AppStoreVersion, AppleConsoleError> parse_app_store_version(
    const nlohmann::json& resource);
std::expected<VersionLocalization, AppleConsoleError> parse_version_localization(
    const nlohmann::json& resource);

}  // namespace console_apple
