#pragma once

// The App Store version a publish writes into: the one with the wanted
// version string, made editable by reusing, renaming or creating one.
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "console-apple/client.h"
#include "console-apple/error.h"
#include "console-apple/resources.h"

namespace console_apple {

enum class VersionActionKind { Reused, Created, Renamed };

struct VersionAction {
  VersionActionKind kind = VersionActionKind::Reused;
  std::optional<std::string> from;  // Renamed: the version string it had
};

struct SettledVersion {
  AppStoreVersion version;
  VersionAction action;
};

// The version string is trimmed once, first, and that text is what is
// checked, compared with the listed versions and sent; the version settled
// carries it, for the caller to record as the one published. Fails before any
// request with InvalidInput "invalid version string '{}'" when it does not
// read as dot-separated numbers. Then: the editable version (see
// find_editable_store_version) is reused when its version string is the
// wanted one and renamed to it otherwise; without an editable version, a
// listed version of that string fails with InvalidInput "version {}
// already exists and is not editable; pick a newer version", and else a
// version is created for `platform`.
std::expected<SettledVersion, AppleConsoleError> ensure_store_version(
    const AscClient& client, std::string_view app_id, std::string_view version_string,
    AscPlatform platform, std::stop_token stop = {});

}  // namespace console_apple
