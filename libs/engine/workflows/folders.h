#pragma once

// Folders group projects in the user's list. Each handler holds the
// database lock for its statements only; the dispatcher announces a change
// that names no project.
#include <expected>
#include <string_view>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::workflows {

// "folder.create": the trimmed name, placed after every folder. Blank:
// invalid_input "folder name must not be empty".
std::expected<void, ApiError> create_folder(const Engine& engine, std::string_view name);

// "folder.rename": not_found "folder <id> not found" for an unknown id.
std::expected<void, ApiError> rename_folder(const Engine& engine, std::string_view folder_id,
                                            std::string_view name);

// "folder.remove": the folder's projects stay, outside any folder.
std::expected<void, ApiError> remove_folder(const Engine& engine, std::string_view folder_id);

}  // namespace engine::workflows
