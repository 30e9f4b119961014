#pragma once

// Request paths below the API base, and the ids that go into them.
#include <expected>
#include <string>
#include <string_view>

#include "console-apple/error.h"

namespace console_apple {

// The page size of every list request.
inline constexpr std::string_view kAscPageLimit = "limit=200";

// `path` (a "v1/..." path with its query) resolved against the base; its
// leading "/" are dropped first, so it stays below the base path. A path
// that is itself an absolute URL stays as it is, and the request layer
// then refuses it unless it is on the base's origin. InvalidInput
// "bad path '{}': {}" when it does not resolve.
std::expected<std::string, AppleConsoleError> join_asc_path(std::string_view base_url,
                                                            std::string_view path);

// Ids put into paths (apps, app infos, versions, localizations, report
// requests, reports, instances) are one or more ASCII letters, digits and
// "-", so they cannot add segments, a query or a fragment. InvalidInput
// "invalid resource id '{}'" otherwise.
std::expected<void, AppleConsoleError> check_asc_resource_id(std::string_view id);

}  // namespace console_apple
