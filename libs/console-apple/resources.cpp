#include "console-apple/resources.h"

#include <nlohmann/json.hpp>

#include "quor-core/try.h"

namespace console_apple {
namespace {

std::expected<std::string, AppleConsoleError> required_attribute(const nlohmann::json& resource,
                                                                 std::string_view name) {
  if (auto text = asc_attribute(resource, name)) return *std::move(text);
  return std::unexpected(
      AppleConsoleError::UnexpectedResponse{"missing attribute '" + std::string(name) + "'"});
}

// The first of two attributes that is there.
std::optional<std::string> attribute_or(const nlohmann::json& resource, std::string_view first,
                                        std::string_view second) {
  if (auto text = asc_attribute(resource, first)) return text;
  return asc_attribute(resource, second);
}

}  // namespace

std::string_view to_text(AscPlatform platform) {
  return platform == AscPlatform::Ios ? "IOS" : "MAC_OS";
}

std::expected<std::string, AppleConsoleError> asc_resource_id(const nlohmann::json& resource) {
  if (resource.is_object()) {
    if (auto id = resource.find("id"); id != resource.end() && id->is_string()) {
      return id->get<std::string>();
    }
  }
  return std::unexpected(AppleConsoleError::UnexpectedResponse{"resource without id"});
}

std::optional<std::string> asc_attribute(const nlohmann::json& resource, std::string_view name) {
  if (!resource.is_object()) return std::nullopt;
  const auto attributes = resource.find("attributes");
  if (attributes == resource.end() || !attributes->is_object()) return std::nullopt;
  const auto value = attributes->find(name);
  if (value == attributes->end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::expected<nlohmann::json, AppleConsoleError> single_resource_data(nlohmann::json answer) {
  if (answer.is_object()) {
    if (auto data = answer.find("data"); data != answer.end() && data->is_object()) {
      return std::move(*data);
    }
  }
  return std::unexpected(
      AppleConsoleError::UnexpectedResponse{"expected a single resource in 'data'"});
}

std::expected<AscApp, AppleConsoleError> parse_asc_app(const nlohmann::json& resource) {
  return AscApp{TRY(asc_resource_id(resource)), asc_attribute(resource, "name").value_or(""),
                asc_attribute(resource, "bundleId").value_or(""), asc_attribute(resource, "sku"),
                asc_attribute(resource, "primaryLocale")};
}

std::expected<AppInfo, AppleConsoleError> parse_app_info(const nlohmann::json& resource) {
  return AppInfo{TRY(asc_resource_id(resource)), attribute_or(resource, "state", "appStoreState")};
}

std::expected<AppInfoLocalization, AppleConsoleError> parse_app_info_localization(
    const nlohmann::json& resource) {
  std::string id = TRY(asc_resource_id(resource));
  std::string locale = TRY(required_attribute(resource, "locale"));
  return AppInfoLocalization{std::move(id), std::move(locale), asc_attribute(resource, "name"),
                             asc_attribute(resource, "subtitle")};
}

std::expected<AppStoreVersion, AppleConsoleError> parse_app_store_version(
    const nlohmann::json& resource) {
  std::string id = TRY(asc_resource_id(resource));
  std::string version_string = TRY(required_attribute(resource, "versionString"));
  std::optional<AscPlatform> platform;
  if (const auto text = asc_attribute(resource, "platform")) {
    if (*text == "IOS") platform = AscPlatform::Ios;
    if (*text == "MAC_OS") platform = AscPlatform::MacOs;
  }
  return AppStoreVersion{std::move(id), std::move(version_string), platform,
                         attribute_or(resource, "appVersionState", "appStoreState"),
                         asc_attribute(resource, "createdDate")};
}

std::expected<VersionLocalization, AppleConsoleError> parse_version_localization(
    const nlohmann::json& resource) {
  std::string id = TRY(asc_resource_id(resource));
  std::string locale = TRY(required_attribute(resource, "locale"));
  return VersionLocalization{std::move(id),
                             std::move(locale),
                             asc_attribute(resource, "keywords"),
                             asc_attribute(resource, "description"),
                             asc_attribute(resource, "promotionalText"),
                             asc_attribute(resource, "whatsNew"),
                             asc_attribute(resource, "marketingUrl"),
                             asc_attribute(resource, "supportUrl")};
}

}  // namespace console_apple
