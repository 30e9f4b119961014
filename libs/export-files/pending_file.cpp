/*
 * Holds an export under a temporary name in its target folder and gives it its final name only
 * through keep_as; until then the destructor unlinks it. keep_as links the file under the wanted
 * name, then under numbered names. It drops the temporary name once a link succeeds.
 */
#include "export-files/pending_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <fmt/format.h>

namespace export_files {
namespace {

// Names tried after the first one, before giving up.
constexpr int kMaxNumber = 9999;

}  // namespace

std::expected<PendingFile, platform::OsError> PendingFile::create(
    const std::filesystem::path& folder) {
  // mkostemp replaces the six X's in place, so `name` then holds the real path.
  std::string name = (folder / ".export-XXXXXX").string();
  platform::UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd) return std::unexpected(platform::OsError::last());
  return PendingFile(std::filesystem::path(std::move(name)), std::move(fd));
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::move(other.fd_)),
      kept_(std::exchange(other.kept_, true)) {}

PendingFile::~PendingFile() {
  if (!kept_) ::unlink(path_.c_str());
}

std::expected<std::filesystem::path, platform::OsError> PendingFile::keep_as(
    std::string_view name) {
  // A hard link fails rather than replace a file that exists, where a
  // rename would replace it.
  const std::filesystem::path folder = path_.parent_path();
  for (int number = 1; number <= kMaxNumber; ++number) {
    const std::filesystem::path target =
        folder / (number == 1 ? std::string(name) : numbered_name(name, number));
    // A failed link leaves the temporary name in place for the destructor to remove.
    if (::link(path_.c_str(), target.c_str()) == 0) {
      ::unlink(path_.c_str());
      path_ = target;
      kept_ = true;
      return target;
    }
    // Only a name clash moves on to the next number; any other error ends the search.
    if (errno != EEXIST) return std::unexpected(platform::OsError::last());
  }
  // When every name up to kMaxNumber is taken, the error is reported as EEXIST.
  return std::unexpected(platform::OsError{EEXIST});
}

std::string numbered_name(std::string_view name, int number) {
  const std::size_t dot = name.rfind('.');
  // A name with no dot, or with its only dot at the start, gets its number at the end. For
  // example, "report.csv" with 2 gives "report (2).csv", ".env" gives ".env (2)", and "a.tar.gz"
  // gives "a.tar (2).gz".
  const std::size_t stem_end = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
  return fmt::format("{} ({}){}", name.substr(0, stem_end), number, name.substr(stem_end));
}

}  // namespace export_files
