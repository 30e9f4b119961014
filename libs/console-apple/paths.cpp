/*
 * Builds request URLs below the API base, and checks ids before they are spliced into paths.
 */
#include "console-apple/paths.h"

#include <algorithm>

#include "netkit/url.h"
#include "quor-core/text/ascii.h"

namespace console_apple {

std::expected<std::string, AppleConsoleError> join_asc_path(std::string_view base_url,
                                                            std::string_view path) {
  // Every leading "/" is skipped, and the npos of an all-slash path is clamped to its size, so
  // such a path leaves an empty view.
  const std::string_view relative = path.substr(std::min(path.find_first_not_of('/'), path.size()));
  auto url = netkit::resolve_url(base_url, relative);
  if (!url) {
    return std::unexpected(
        AppleConsoleError::InvalidInput{"bad path '" + std::string(path) + "': " + url.error()});
  }
  return *std::move(url);
}

std::expected<void, AppleConsoleError> check_asc_resource_id(std::string_view id) {
  // An empty id is refused here, since all_of alone accepts it.
  const bool fits = !id.empty() && std::ranges::all_of(id, [](char c) {
    return quor_core::is_ascii_alnum(c) || c == '-';
  });
  if (fits) return {};
  return std::unexpected(
      AppleConsoleError::InvalidInput{"invalid resource id '" + std::string(id) + "'"});
}

}  // namespace console_apple
