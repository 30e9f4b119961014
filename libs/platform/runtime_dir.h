#pragma once

// The per-user folder for sockets and other runtime files.
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/os_error.h"

namespace platform {

// $XDG_RUNTIME_DIR when it is set to an absolute path, else
// runtime_dir_fallback("/tmp").
std::expected<std::filesystem::path, OsError> runtime_dir();

// `xdg_runtime_dir` when it is an absolute path, else
// runtime_dir_fallback(`temp_root`).
std::expected<std::filesystem::path, OsError> runtime_dir_from(
    std::optional<std::string_view> xdg_runtime_dir, const std::filesystem::path& temp_root);

// `temp_root`/vantorium-<uid>, created with mode 0700. An existing entry is
// used only when it is a real folder (no symbolic link), owned by this user
// and closed to everyone else; otherwise EACCES, since another user could
// read or replace what is put there.
std::expected<std::filesystem::path, OsError> runtime_dir_fallback(
    const std::filesystem::path& temp_root);

}  // namespace platform
