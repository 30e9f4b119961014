#pragma once

// The optimizer's listing as a file. JSON is the optimizer's whole state
// and needs no chosen option; CSV and the workbook hold the listings a
// publish would send, so they need one.
#include <cstdint>
#include <expected>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "export-files/pending_file.h"

namespace engine::exports {

// Writes the listing of the project in `format` into `file`.
std::expected<void, ApiError> write_listing_export(const Engine& engine, std::int64_t project_id,
                                                   api::ExportFormat format,
                                                   export_files::PendingFile& file);

}  // namespace engine::exports
