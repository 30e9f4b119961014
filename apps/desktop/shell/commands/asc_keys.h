#pragma once

// App Store Connect key files for the connection form, without giving the
// page the disk: only "AuthKey_<id>.p8" files lying directly in a few
// folders of the home folder are listed or read, after links are resolved,
// and only when small and holding a private key. Nothing keeps, logs or
// caches a key's text.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/commands/command_args.h"
#include "shell/commands/command_result.h"
#include "shell/desktop_state.h"

namespace vantorium_desktop_lib::commands {

inline constexpr std::uintmax_t kMaxAscKeyBytes = 16 * 1024;

// Downloads, Desktop, private_keys, .private_keys and
// .appstoreconnect/private_keys below `home`; none without a home.
std::vector<std::filesystem::path> asc_key_search_folders(
    const std::optional<std::filesystem::path>& home);

// "ABC123" for ".../AuthKey_abc123.p8"; none for any other name.
std::optional<std::string> asc_key_id_from_file_name(const std::filesystem::path& path);

struct AscKeyFile {
  std::string file_name;
  std::string key_id;
  std::string text;
};

std::expected<AscKeyFile, engine::ApiError> read_asc_key_file(
    std::string_view path, const std::vector<std::filesystem::path>& folders);

struct FoundAscKey {
  std::filesystem::path path;
  std::string key_id;
};

// Sorted by path, without repeats.
std::vector<FoundAscKey> find_asc_key_files(const std::vector<std::filesystem::path>& folders);

CommandResult read_asc_key(const DesktopState& state, const engine::commands::CommandArgs& args,
                           std::stop_token stop);
CommandResult find_asc_keys(const DesktopState& state, const engine::commands::CommandArgs& args,
                            std::stop_token stop);

}  // namespace vantorium_desktop_lib::commands
