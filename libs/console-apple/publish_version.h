#pragma once

// The App Store road of a listing publish: every listing checked before
// the first request, an App Store version with the wanted version string
// made editable (reused, renamed or created), the app's texts read once,
// then each locale written one after the other. Nothing is submitted for
// review.
#include <expected>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "console-apple/client.h"
#include "console-apple/error.h"
#include "console-apple/publish.h"
#include "console-apple/resources.h"
#include "console-apple/store_version.h"
#include "quor-core/metrics/listing.h"

namespace console_apple {

struct AppStorePublishResult {
  SettledVersion version;
  std::vector<PublishChange> locales;  // one per listing, in order
  std::vector<std::string> warnings;
};

// Fails before any request with InvalidInput for: a version string that is
// not dot-separated numbers; a locale that is blank or holds anything but
// ASCII letters, digits and "-"; a locale given twice (trimmed, ignoring
// ASCII case); a field over its limit (title and subtitle 30 characters,
// keywords 100 bytes, promotional text 170 and description 4000
// characters): "en-US: Title is 31 characters (limit 30)". A short
// description is a Google Play field: it is left out, with a warning. A
// console failure before the locales are written ends the call; a locale
// that fails is recorded in its change and the next one goes on.
std::expected<AppStorePublishResult, AppleConsoleError> publish_app_store_version(
    const AscClient& client, std::string_view app_id, std::string_view version_string,
    AscPlatform platform, const std::vector<quor_core::Listing>& listings,
    std::stop_token stop = {});

}  // namespace console_apple
