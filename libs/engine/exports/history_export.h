#pragma once

// The rank history as a file: every stored search page of the project's
// phrases from the 399 days before the export's day up to that day, one row
// per phrase, market and day. The workbook adds the rank grid: one row per
// keyword and market, one column per day that has a page.
//
// The history is read one keyword at a time, each read under the database
// lock alone, and written out as it comes: a large history is never held
// whole, and the lock is never held while the file is written.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/exports/export_progress.h"
#include "export-files/pending_file.h"
#include "export-files/workbook.h"
#include "storage/day.h"
#include "storage/repos/board.h"

namespace engine::exports {

// How many days before the export's day the history reaches back.
inline constexpr std::uint32_t kHistoryDaysBack = 399;

using HistoryRows = std::span<const storage::repos::HistoryRow>;

// Hands the history's rows to `take`, keyword by keyword in the history's
// order (label ignoring ASCII case, country, day). Stops at the first
// failure, of a read or of `take`.
std::expected<void, ApiError> read_rank_history(
    const Engine& engine, std::int64_t project_id, storage::Day as_of,
    const std::function<std::expected<void, ApiError>(HistoryRows)>& take,
    ExportProgress& progress);

// The 7 CSV cells of a row, in the header's order.
std::vector<std::string> history_row_cells(const storage::repos::HistoryRow& row);

// The ranks of the history by keyword, market and day, gathered row by row.
class RankGrid {
 public:
  void add(const storage::repos::HistoryRow& row);
  // The sheet "Rank grid": "Keyword", "Market", then a column for each day
  // that has a page, ascending. Rows by label and market in byte order
  // (capitals first); a cell is blank where that day has no page or the app
  // was not on it.
  std::expected<void, export_files::XlsxError> write(export_files::Workbook& book) const;

 private:
  using Ranks = std::vector<std::pair<storage::Day, std::optional<std::uint32_t>>>;
  std::set<storage::Day> days_;
  // (label, upper-case market) to its ranks by day.
  std::map<std::pair<std::string, std::string>, Ranks> groups_;
};

// Writes the history of the project in `format` into `file`.
std::expected<void, ApiError> write_history_export(const Engine& engine, std::int64_t project_id,
                                                   storage::Day as_of, api::ExportFormat format,
                                                   export_files::PendingFile& file,
                                                   ExportProgress& progress);

}  // namespace engine::exports
