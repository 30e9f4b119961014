#pragma once

// What the file imports share: the rule that limits which files an AI
// agent may name, the size cap, and the bounded reading of a file's text.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/api_error.h"

namespace engine::workflows {

// The largest file an import reads: 20 MiB.
inline constexpr std::uint64_t kMaxImportFileBytes = 20'971'520;

// path_not_allowed "cannot access <path>: <error>", the path exactly as
// given.
ApiError path_not_allowed_error(std::string_view path, std::string_view error);

// invalid_input "<name> is too large (<size> bytes, max 20971520)" above
// the cap.
std::expected<void, ApiError> check_import_size(std::string_view name, std::uint64_t size);

// The canonical path of a file an agent named, or path_not_allowed: the
// path must be absolute and, with its links resolved, lie inside the
// home folder's Downloads, Desktop or Documents, end in .csv, .tsv or .txt
// (any letter case) and be a regular file within the size cap. Key files
// (.p8, .pem, .json) are refused: an agent never reads one through here.
std::expected<std::filesystem::path, ApiError> check_agent_file_path(
    const std::optional<std::filesystem::path>& home, std::string_view path);

// The file's text, read with the size cap as its bound: the size check's
// error when it is over; for a file that cannot be opened or read, or is
// not UTF-8, the error `unreadable` makes of the system's text.
std::expected<std::string, ApiError> read_import_text(
    const std::filesystem::path& path, std::string_view name,
    const std::function<ApiError(std::string_view)>& unreadable);

}  // namespace engine::workflows
