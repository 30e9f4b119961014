/*
 * Checks a path the user picked against the found installations. It returns the matching found
 * path as written, or UnknownInstallation when none matches.
 */
#include "ai/known_installation.h"

#include <system_error>

#include "quor-core/text/utf8.h"

namespace ai {
namespace {

bool same_installation(const std::filesystem::path& found, const std::filesystem::path& picked) {
  if (found == picked) return true;
  std::error_code found_error;
  std::error_code picked_error;
  auto found_canonical = std::filesystem::canonical(found, found_error);
  auto picked_canonical = std::filesystem::canonical(picked, picked_error);
  // Paths match when they are equal as written or when both resolve to the same canonical file. If
  // either path cannot be resolved, only the literal comparison counts.
  return !found_error && !picked_error && found_canonical == picked_canonical;
}

}  // namespace

std::expected<std::string, UnknownInstallation> ensure_known_installation(
    std::string_view picked, const std::vector<std::filesystem::path>& found) {
  const std::filesystem::path picked_path(quor_core::utf8::trim_white_space(picked));
  for (const auto& path : found) {
    if (same_installation(path, picked_path)) return path.string();
  }
  return std::unexpected(UnknownInstallation{});
}

}  // namespace ai
