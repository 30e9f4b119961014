/*
 * Lists and reads App Store Connect key files for the page, keeping it to files named
 * AuthKey_<id>.p8 that lie directly in fixed folders under the home folder. asc_key_search_folders
 * builds the folder list from HOME or USERPROFILE, and find_asc_key_files scans those folders for
 * names that parse. read_asc_key_file resolves a requested path and accepts it only when its
 * parent is one of those folders and the file is small, valid UTF-8 and holds a private key. The
 * two page commands wrap these functions and answer JSON text.
 */
#include "shell/commands/asc_keys.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/bounded_read.h"
#include "quor-core/env.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace vantorium_desktop_lib::commands {
namespace {

using engine::ApiError;

// One message answers a missing file, a bad name, a folder outside the list, and a folder or
// device, so the reply does not tell these cases apart.
ApiError outside_folders() {
  return ApiError::invalid_input("only AuthKey_….p8 files from Downloads or Desktop can be read");
}

std::string lossy(const std::filesystem::path& path) {
  return quor_core::utf8::to_lossy(path.string());
}

// HOME wins over USERPROFILE; with neither set, no folder is searched.
std::optional<std::filesystem::path> home_folder() {
  if (auto home = quor_core::utf8_env("HOME")) return std::filesystem::path(*home);
  if (auto profile = quor_core::utf8_env("USERPROFILE")) return std::filesystem::path(*profile);
  return std::nullopt;
}

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::vector<std::filesystem::path> asc_key_search_folders(
    const std::optional<std::filesystem::path>& home) {
  if (!home) return {};
  std::vector<std::filesystem::path> folders;
  for (const std::string_view below :
       {"Downloads", "Desktop", "private_keys", ".private_keys", ".appstoreconnect/private_keys"}) {
    folders.push_back(*home / below);
  }
  return folders;
}

std::optional<std::string> asc_key_id_from_file_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  constexpr std::string_view kPrefix = "AuthKey_";
  constexpr std::string_view kSuffix = ".p8";
  // The size test demands at least one character of id: "AuthKey_.p8" is 11 bytes, below 8 + 3 +
  // 1, so it gives none.
  if (!quor_core::utf8::is_valid(name) || !name.starts_with(kPrefix) || !name.ends_with(kSuffix) ||
      name.size() < kPrefix.size() + kSuffix.size() + 1) {
    return std::nullopt;
  }
  std::string id = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  if (!std::ranges::all_of(id, is_ascii_alnum)) return std::nullopt;
  // Only ASCII lowercase letters are raised, so "abc123" becomes "ABC123"; the alnum check above
  // keeps every other byte out.
  std::ranges::transform(id, id.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return id;
}

std::expected<AscKeyFile, ApiError> read_asc_key_file(
    std::string_view path, const std::vector<std::filesystem::path>& folders) {
  std::error_code error;
  // canonical follows links and fails for a missing path, so a link in Downloads is judged by
  // where it lands.
  const auto file = std::filesystem::canonical(std::filesystem::path(path), error);
  if (error) return std::unexpected(outside_folders());
  auto key_id = asc_key_id_from_file_name(file);
  if (!key_id || !file.has_parent_path()) return std::unexpected(outside_folders());
  // The parent must equal a canonical search folder exactly, so files in subfolders are refused;
  // search folders that do not exist are skipped.
  const bool in_folder = std::ranges::any_of(folders, [&](const std::filesystem::path& folder) {
    std::error_code folder_error;
    const auto canonical = std::filesystem::canonical(folder, folder_error);
    return !folder_error && canonical == file.parent_path();
  });
  if (!in_folder) return std::unexpected(outside_folders());
  // Reads at most kMaxAscKeyBytes (16 KiB); a larger file comes back as TooLarge.
  auto bytes = platform::read_file_bounded(file, kMaxAscKeyBytes);
  if (!bytes) {
    if (std::holds_alternative<platform::TooLarge>(bytes.error())) {
      return std::unexpected(
          ApiError::invalid_input("that file is too large to be an App Store Connect key"));
    }
    const auto& os = std::get<platform::OsError>(bytes.error());
    // A folder or a device named like a key is outside what may be read.
    if (os.code == EISDIR || os.code == EINVAL) return std::unexpected(outside_folders());
    return std::unexpected(ApiError::invalid_input(
        "cannot read the key: " + std::error_code(os.code, std::generic_category()).message()));
  }
  const std::string text = *std::move(bytes);
  if (!quor_core::utf8::is_valid(text)) {
    return std::unexpected(
        ApiError::invalid_input("cannot read the key: stream did not contain valid UTF-8"));
  }
  if (text.find("BEGIN PRIVATE KEY") == std::string::npos) {
    return std::unexpected(ApiError::invalid_input("that file isn't a private key"));
  }
  return AscKeyFile{lossy(file.filename()), *std::move(key_id), std::move(text)};
}

std::vector<FoundAscKey> find_asc_key_files(const std::vector<std::filesystem::path>& folders) {
  std::vector<FoundAscKey> found;
  for (const std::filesystem::path& folder : folders) {
    std::error_code error;
    // increment(error): the range form throws when a folder cannot be read.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      const auto& entry = *it;
      std::error_code type_error;
      // Links and folders are skipped without being followed, and an entry whose status fails is
      // skipped too.
      const auto status = entry.symlink_status(type_error);
      if (type_error || std::filesystem::is_directory(status) ||
          std::filesystem::is_symlink(status)) {
        continue;
      }
      // Built from the folder as given, not from its resolved form.
      const auto path = folder / entry.path().filename();
      if (auto id = asc_key_id_from_file_name(path)) found.push_back({path, *std::move(id)});
    }
  }
  // Sorting and then unique drops a path found twice, as when a folder appears twice in the list.
  std::ranges::stable_sort(found, {}, &FoundAscKey::path);
  const auto repeats = std::ranges::unique(found, {}, &FoundAscKey::path);
  found.erase(repeats.begin(), repeats.end());
  return found;
}

CommandResult read_asc_key(const DesktopState&, const engine::commands::CommandArgs& args,
                           std::stop_token) {
  const AscKeyFile key =
      TRY(read_asc_key_file(args.text("path"), asc_key_search_folders(home_folder())));
  // ordered_json keeps the keys in the dumped text in the order fileName, keyId, text.
  nlohmann::ordered_json value;
  value["fileName"] = key.file_name;
  value["keyId"] = key.key_id;
  value["text"] = key.text;
  return engine::JsonText{value.dump()};
}

CommandResult find_asc_keys(const DesktopState&, const engine::commands::CommandArgs&,
                            std::stop_token) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const FoundAscKey& key : find_asc_key_files(asc_key_search_folders(home_folder()))) {
    list.push_back({{"path", lossy(key.path)},
                    {"fileName", lossy(key.path.filename())},
                    {"keyId", key.key_id},
                    {"folder", lossy(key.path.parent_path().filename())}});
  }
  return engine::JsonText{list.dump()};
}

}  // namespace vantorium_desktop_lib::commands
