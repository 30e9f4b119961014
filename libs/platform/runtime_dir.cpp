/*
 * Picks the runtime folder: an absolute XDG_RUNTIME_DIR is used as given, without checks;
 * otherwise a per-user folder under a temporary root is used, and it must pass ownership and mode
 * checks.
 */
#include "platform/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {

std::expected<std::filesystem::path, OsError> runtime_dir() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  return runtime_dir_from(xdg ? std::optional<std::string_view>(xdg) : std::nullopt, "/tmp");
}

std::expected<std::filesystem::path, OsError> runtime_dir_from(
    std::optional<std::string_view> xdg_runtime_dir, const std::filesystem::path& temp_root) {
  // Relative values are to be ignored, as the XDG base directory rules say.
  if (xdg_runtime_dir && xdg_runtime_dir->starts_with('/')) {
    return std::filesystem::path(*xdg_runtime_dir);
  }
  return runtime_dir_fallback(temp_root);
}

std::expected<std::filesystem::path, OsError> runtime_dir_fallback(
    const std::filesystem::path& temp_root) {
  const uid_t uid = ::geteuid();
  std::filesystem::path dir = temp_root / ("vantorium-" + std::to_string(uid));
  // EEXIST is let through because an earlier run may have made the folder; the checks below decide
  // whether it may be used.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(OsError::last());
  }
  struct stat info {};
  // lstat does not follow a symbolic link, so a link at this name fails S_ISDIR and gives EACCES.
  if (::lstat(dir.c_str(), &info) != 0) return std::unexpected(OsError::last());
  const bool private_folder =
      S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & 0077) == 0;
  if (!private_folder) return std::unexpected(OsError{EACCES});
  return dir;
}

}  // namespace platform
