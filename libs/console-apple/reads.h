#pragma once

// What makes up an account's apps and an app's store listing, read through
// the paged lists: apps, App Store versions, app infos, and both kinds of
// localization. Each checks its id before anything is sent, reads all pages
// and turns every resource into its record, in the order App Store Connect
// sent them; the first resource that does not read fails the whole call.
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "console-apple/client.h"
#include "console-apple/error.h"
#include "console-apple/resources.h"
#include "quor-core/metrics/listing.h"

namespace console_apple {

std::expected<std::vector<AscApp>, AppleConsoleError> list_asc_apps(const AscClient& client,
                                                                    std::stop_token stop = {});

// The account test: how many apps the key can see (0 is a success).
std::expected<std::size_t, AppleConsoleError> test_apple_console(const AscClient& client,
                                                                 std::stop_token stop = {});

// All platforms' versions unless `platform` filters them.
std::expected<std::vector<AppStoreVersion>, AppleConsoleError> list_app_store_versions(
    const AscClient& client, std::string_view app_id, std::optional<AscPlatform> platform,
    std::stop_token stop = {});

std::expected<std::vector<AppInfo>, AppleConsoleError> list_app_infos(const AscClient& client,
                                                                      std::string_view app_id,
                                                                      std::stop_token stop = {});

std::expected<std::vector<AppInfoLocalization>, AppleConsoleError> list_app_info_localizations(
    const AscClient& client, std::string_view app_info_id, std::stop_token stop = {});

std::expected<std::vector<VersionLocalization>, AppleConsoleError> list_version_localizations(
    const AscClient& client, std::string_view version_id, std::stop_token stop = {});

// One listing per locale found in either list, in byte order of the locale
// texts (exact: "en-US" and "en-us" stay two): title and subtitle from the
// first app info localization of that locale, keywords, description and
// promotional text from the first version localization; a side without the
// locale leaves its fields absent.
std::vector<quor_core::Listing> merge_listing_locales(
    std::span<const AppInfoLocalization> app_info_localizations,
    std::span<const VersionLocalization> version_localizations);

}  // namespace console_apple
