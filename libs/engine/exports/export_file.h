#pragma once

// The two roads of an export out of the program: into the exports folder of
// the data folder (the actions "export.board" and "export.history"), or to
// the page as the file's name, type and content (the command export_data),
// which writes nothing that stays.
#include <expected>
#include <filesystem>
#include <string_view>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "engine/base/json_text.h"
#include "engine/core/engine.h"
#include "engine/exports/export_kind.h"

namespace engine::exports {

// The data folder's "exports", made (only its owner may enter it) when it
// is missing. Something there that is not a folder fails the export:
// internal, with the system's text; a link to a folder, path_not_allowed.
std::expected<std::filesystem::path, ApiError> exports_folder(const Engine& engine);

// Builds the export into the exports folder under its file name; when a
// file of that name exists, under "<name> (2).<ext>" and so on: an export
// never replaces a file. Gives the path written. On failure nothing is left
// in the folder.
std::expected<std::filesystem::path, ApiError> export_to_file(const Engine& engine,
                                                              std::string_view project_id,
                                                              ExportWhat what,
                                                              api::ExportFormat format);

// The ExportFile of the export named by `what` ("board", "history" or
// "optimizer", exactly; any other text is invalid_input 'unknown export
// "<what>"'), as compact JSON: {"fileName", "mime", "content" (the text, or
// the workbook's bytes in base64), "path": null, "encoding" ("utf8" or
// "base64")}. Built in a private temporary file and written from it, so
// the content is held once, in the answer.
std::expected<JsonText, ApiError> export_data(const Engine& engine, std::string_view project_id,
                                              std::string_view what, api::ExportFormat format);

}  // namespace engine::exports
