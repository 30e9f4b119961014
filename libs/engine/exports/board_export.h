#pragma once

// The keyword board as a file. CSV and JSON are flat: one row per keyword
// and tracked market from the board query as of the export's day. The
// workbook is the board as the page shows it (sections, verdicts,
// calibrations, opportunities) with a second sheet of competitors.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "export-files/pending_file.h"
#include "storage/day.h"
#include "storage/repos/board.h"

namespace engine::exports {

// One row per keyword (by id) and market of the project (in its order).
std::expected<std::vector<storage::repos::BoardExportRow>, ApiError> load_board_export_rows(
    const Engine& engine, std::int64_t project_id, storage::Day as_of);

// The 13 CSV cells of a row, in the header's order.
std::vector<std::string> board_row_cells(const storage::repos::BoardExportRow& row);

// Writes the board of the project in `format` into `file`.
std::expected<void, ApiError> write_board_export(const Engine& engine, std::int64_t project_id,
                                                 storage::Day as_of, api::ExportFormat format,
                                                 export_files::PendingFile& file);

}  // namespace engine::exports
