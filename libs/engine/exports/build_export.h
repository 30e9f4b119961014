#pragma once

// The one entry that builds an export file of a project: its name, its
// type and its bytes, written into a new private file in the folder the
// caller names. Both roads out use it: the page command that hands the
// file to the page, and the actions that keep it in the exports folder.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/exports/export_kind.h"
#include "export-files/pending_file.h"

namespace engine::exports {

struct RenderedExport {
  std::string file_name;  // the stem and the kind's ending
  std::string_view mime;
  bool binary = false;  // workbook bytes; else UTF-8 text
  export_files::PendingFile file;
};

// The export of the project whose id is given as text (argument "project"),
// named after the project and the day of the engine's clock in the local
// time zone, which is also the "today" of its rows. Loads take the database
// lock one at a time and never while the file is written. On failure no
// file is left.
std::expected<RenderedExport, ApiError> build_export(const Engine& engine,
                                                     std::string_view project_id, ExportWhat what,
                                                     api::ExportFormat format,
                                                     const std::filesystem::path& folder);

}  // namespace engine::exports
