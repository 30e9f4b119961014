/*
 * Lists App Store Connect resources. Each list function builds a relation path around a checked
 * id, and read_list fetches every page through get_asc_paged and parses each resource, failing on
 * the first one that does not parse. merge_listing_locales joins app info and version
 * localizations into one listing per distinct locale.
 */
#include "console-apple/reads.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "console-apple/paths.h"
#include "console-apple/request.h"
#include "quor-core/try.h"

namespace console_apple {
namespace {

// Every resource of the list at `path`, read by `parse`.
template <class Record>
std::expected<std::vector<Record>, AppleConsoleError> read_list(
    const AscClient& client, const std::string& path,
    std::expected<Record, AppleConsoleError> (*parse)(const nlohmann::json&),
    std::stop_token stop) {
  // All pages are gathered before any resource is parsed.
  const std::vector<nlohmann::json> resources = TRY(get_asc_paged(client, path, std::move(stop)));
  std::vector<Record> records;
  records.reserve(resources.size());
  // One resource that does not parse fails the whole list.
  for (const nlohmann::json& resource : resources) records.push_back(TRY(parse(resource)));
  return records;
}

// "v1/{collection}/{id}/{relation}?limit=200", the id checked first.
std::expected<std::string, AppleConsoleError> relation_path(std::string_view collection,
                                                            std::string_view id,
                                                            std::string_view relation) {
  // The id is checked before it is spliced into the path.
  TRY(check_asc_resource_id(id));
  // Example: ("apps", "123", "appInfos") gives "v1/apps/123/appInfos?limit=200".
  return "v1/" + std::string(collection) + "/" + std::string(id) + "/" + std::string(relation) +
         "?" + std::string(kAscPageLimit);
}

template <class Localization>
const Localization* first_of_locale(std::span<const Localization> localizations,
                                    const std::string& locale) {
  // Exact, case-sensitive match, unlike the ASCII-case-blind matching in publishing; among
  // duplicates the first wins.
  const auto found = std::ranges::find(localizations, locale, &Localization::locale);
  return found == localizations.end() ? nullptr : &*found;
}

}  // namespace

std::expected<std::vector<AscApp>, AppleConsoleError> list_asc_apps(const AscClient& client,
                                                                    std::stop_token stop) {
  // The fields[apps] filter limits each app to these four attributes.
  return read_list(
      client,
      "v1/apps?" + std::string(kAscPageLimit) + "&fields[apps]=name,bundleId,sku,primaryLocale",
      parse_asc_app, std::move(stop));
}

std::expected<std::size_t, AppleConsoleError> test_apple_console(const AscClient& client,
                                                                 std::stop_token stop) {
  // The check succeeds only if every page of apps was read and parsed; it gives the number of
  // apps.
  return TRY(list_asc_apps(client, std::move(stop))).size();
}

std::expected<std::vector<AppStoreVersion>, AppleConsoleError> list_app_store_versions(
    const AscClient& client, std::string_view app_id, std::optional<AscPlatform> platform,
    std::stop_token stop) {
  std::string path = TRY(relation_path("apps", app_id, "appStoreVersions"));
  // Joined with "&" because the relation path already carries the limit query.
  if (platform) path += "&filter[platform]=" + std::string(to_text(*platform));
  return read_list(client, path, parse_app_store_version, std::move(stop));
}

std::expected<std::vector<AppInfo>, AppleConsoleError> list_app_infos(const AscClient& client,
                                                                      std::string_view app_id,
                                                                      std::stop_token stop) {
  return read_list(client, TRY(relation_path("apps", app_id, "appInfos")), parse_app_info,
                   std::move(stop));
}

std::expected<std::vector<AppInfoLocalization>, AppleConsoleError> list_app_info_localizations(
    const AscClient& client, std::string_view app_info_id, std::stop_token stop) {
  return read_list(client, TRY(relation_path("appInfos", app_info_id, "appInfoLocalizations")),
                   parse_app_info_localization, std::move(stop));
}

std::expected<std::vector<VersionLocalization>, AppleConsoleError> list_version_localizations(
    const AscClient& client, std::string_view version_id, std::stop_token stop) {
  return read_list(
      client, TRY(relation_path("appStoreVersions", version_id, "appStoreVersionLocalizations")),
      parse_version_localization, std::move(stop));
}

std::vector<quor_core::Listing> merge_listing_locales(
    std::span<const AppInfoLocalization> app_info_localizations,
    std::span<const VersionLocalization> version_localizations) {
  std::vector<std::string> locales;
  for (const auto& localization : app_info_localizations) locales.push_back(localization.locale);
  for (const auto& localization : version_localizations) locales.push_back(localization.locale);
  // Sorting and then unique leaves each distinct locale once, in ascending byte order. Matching is
  // exact, so "en-US" and "en-us" stay two listings.
  std::ranges::sort(locales);
  locales.erase(std::ranges::unique(locales).begin(), locales.end());

  std::vector<quor_core::Listing> listings;
  for (std::string& locale : locales) {
    quor_core::Listing listing;
    // A locale found in only one of the two lists leaves the other list's fields unset.
    if (const auto* info = first_of_locale(app_info_localizations, locale)) {
      listing.title = info->name;
      listing.subtitle = info->subtitle;
    }
    if (const auto* version = first_of_locale(version_localizations, locale)) {
      listing.keywords = version->keywords;
      listing.description = version->description;
      listing.promotional_text = version->promotional_text;
    }
    // Moved only after both lookups, which still read it.
    listing.locale = std::move(locale);
    listings.push_back(std::move(listing));
  }
  return listings;
}

}  // namespace console_apple
