/*
 * Guards the files that imports read. check_agent_file_path resolves a path an agent names and
 * admits it only when all of these hold: it is absolute, it lies under the home Downloads, Desktop
 * or Documents folder, it has a keyword-list extension, it is a regular file, and it is within the
 * size cap. The checks run in that order, and each failure becomes path_not_allowed.
 * read_import_text then reads a file with the cap as its bound and requires valid UTF-8.
 */
#include "engine/workflows/import_files.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <variant>

#include "platform/bounded_read.h"
#include "platform/os_error.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace engine::workflows {
namespace {

namespace fs = std::filesystem;

// These folders are relative to the home folder; the error message also lists them, joined with "
// / ".
constexpr std::array<std::string_view, 3> kAgentFolders = {"Downloads", "Desktop", "Documents"};
// Keyword lists only: key files (.p8, .pem, .json) stay out of an agent's
// reach even inside the allowed folders.
constexpr std::array<std::string_view, 3> kAgentExtensions = {"csv", "tsv", "txt"};

ApiError not_allowed(std::string message) {
  return ApiError(ErrorCode::PathNotAllowed, std::move(message));
}

// The path with every link, "." and ".." resolved; the file must exist.
std::expected<fs::path, platform::OsError> resolve(const fs::path& path) {
  // realpath with a null buffer allocates the result; the unique_ptr frees it with std::free. A
  // failure takes the system error left by that call.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) return std::unexpected(platform::OsError::last());
  return fs::path(resolved.get());
}

// True when `path` lies below `root`, compared component by component.
bool lies_under(const fs::path& path, const fs::path& root) {
  // Example: with root /home/u/Downloads, /home/u/Downloads/a.csv is true. /home/u/Downloads
  // itself is false because nothing follows the root. /home/u/DownloadsX/a.csv is false because a
  // component differs.
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (p == path.end() || *p != *r) return false;
  }
  return p != path.end();
}

// The text after the last "." of the file name; none for a name without
// one after its first character (".csv" has none).
std::optional<std::string> extension_of(const fs::path& path) {
  const std::string name = path.filename().string();
  // A name of ".." has no extension.
  if (name.empty() || name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  // Lower-cased so "List.CSV" gives "csv".
  return quor_core::ascii_lower(name.substr(dot + 1));
}

// Example: {"csv","tsv","txt"} joined by ", ." gives "csv, .tsv, .txt"; the caller's message adds
// the leading ".".
std::string joined(std::span<const std::string_view> words, std::string_view between) {
  std::string text;
  for (const std::string_view word : words) {
    if (!text.empty()) text += between;
    text += word;
  }
  return text;
}

}  // namespace

ApiError path_not_allowed_error(std::string_view path, std::string_view error) {
  return not_allowed(fmt::format("cannot access {}: {}", path, error));
}

std::expected<void, ApiError> check_import_size(std::string_view name, std::uint64_t size) {
  // A file of exactly kMaxImportFileBytes is accepted.
  if (size <= kMaxImportFileBytes) return {};
  return std::unexpected(ApiError::invalid_input(
      fmt::format("{} is too large ({} bytes, max {})", name, size, kMaxImportFileBytes)));
}

std::expected<fs::path, ApiError> check_agent_file_path(const std::optional<fs::path>& home,
                                                        std::string_view path) {
  if (!home)
    return std::unexpected(not_allowed("file access is unavailable (home folder unknown)"));
  const fs::path given(path);
  // An embedded NUL would end the C string handed to realpath, so the checked path would differ
  // from the one given.
  if (path.find('\0') != std::string_view::npos || !given.is_absolute()) {
    return std::unexpected(not_allowed("pass an absolute file path"));
  }
  auto canonical = resolve(given);
  // The error names the path exactly as given, not the resolved one.
  if (!canonical) return std::unexpected(path_not_allowed_error(path, canonical.error().message()));

  const bool allowed = std::ranges::any_of(kAgentFolders, [&](std::string_view folder) {
    // Each root is resolved too, so a home folder reached through a link still compares. A root
    // that does not exist simply matches nothing.
    const auto root = resolve(*home / folder);
    return root && lies_under(*canonical, *root);
  });
  if (!allowed) {
    return std::unexpected(not_allowed(
        fmt::format("for safety, agents can only use files in your {} folders; move the file "
                    "there (or import it from the app)",
                    joined(kAgentFolders, " / "))));
  }
  const auto extension = extension_of(*canonical);
  // The extension is taken from the resolved path, so a link named .csv that points at a .pem file
  // is refused.
  if (!extension || std::ranges::find(kAgentExtensions, *extension) == kAgentExtensions.end()) {
    return std::unexpected(
        not_allowed(fmt::format("only .{} files can be used", joined(kAgentExtensions, ", ."))));
  }

  struct stat status {};
  // lstat on the resolved path, which has no links left, describes the file itself.
  if (::lstat(canonical->c_str(), &status) != 0) {
    return std::unexpected(path_not_allowed_error(path, platform::OsError::last().message()));
  }
  if (!S_ISREG(status.st_mode))
    return std::unexpected(not_allowed(fmt::format("{} is not a file", path)));
  // The size comes from this stat; read_import_text applies the same cap again when it reads.
  if (auto sized = check_import_size(path, static_cast<std::uint64_t>(status.st_size)); !sized) {
    return std::unexpected(std::move(sized).error());
  }
  return *std::move(canonical);
}

std::expected<std::string, ApiError> read_import_text(
    const fs::path& path, std::string_view name,
    const std::function<ApiError(std::string_view)>& unreadable) {
  // A failure is either an OsError or a TooLarge carrying the size found.
  auto bytes = platform::read_file_bounded(path, kMaxImportFileBytes);
  if (!bytes) {
    if (const auto* failed = std::get_if<platform::OsError>(&bytes.error())) {
      return std::unexpected(unreadable(failed->message()));
    }
    // The TooLarge size goes through check_import_size, so the message matches the one the stat
    // check gives.
    auto sized = check_import_size(name, std::get<platform::TooLarge>(bytes.error()).size);
    return std::unexpected(std::move(sized).error());
  }
  // UTF-8 is checked only after the whole bounded read.
  if (!quor_core::utf8::is_valid(*bytes)) {
    return std::unexpected(unreadable("stream did not contain valid UTF-8"));
  }
  return *std::move(bytes);
}

}  // namespace engine::workflows
