/*
 * Writes the rank history as CSV, JSON or a workbook by streaming it. read_rank_history loads one
 * keyword's rows per database call and passes them to a consumer for the format, which writes them
 * at once. For the workbook the same rows also feed a RankGrid, which keeps only the days and
 * ranks per label and market. The grid writes its sheet after the History sheet is finished.
 * Progress is reported after each keyword.
 */
#include "engine/exports/history_export.h"

#include <algorithm>
#include <string_view>

#include "engine/base/db_call.h"
#include "engine/exports/export_output.h"
#include "export-files/csv.h"
#include "export-files/json_rows.h"
#include "quor-core/text/ascii.h"

namespace engine::exports {
namespace {

namespace repos = storage::repos;
using export_files::Sheet;
using export_files::SheetColumn;

// The order must match history_row_cells. CSV and JSON keep the country as stored, while the
// workbook sheets upper-case it.
constexpr std::string_view kHistoryCsvHeader[] = {"keyword", "country", "phrase",    "day",
                                                  "rank",    "volume",  "difficulty"};

constexpr SheetColumn kHistoryColumns[] = {{"Keyword", 24},   {"Market", 11}, {"Phrase", 24},
                                           {"Day", 11},       {"Rank", 11},   {"Volume", 11},
                                           {"Difficulty", 11}};

// The width of each day column in the rank grid, the same as the History sheet's narrow columns.
constexpr double kDayColumnWidth = 11;

std::expected<void, ApiError> write_history_csv(HistoryRows rows, export_files::TextOutput& out) {
  for (const repos::HistoryRow& row : rows) {
    out.write(export_files::csv_line(history_row_cells(row)));
    out.write(export_files::kCsvLineEnd);
  }
  return {};
}

std::expected<void, ApiError> write_history_json(HistoryRows rows,
                                                 export_files::JsonRowsWriter& json) {
  for (const repos::HistoryRow& row : rows) {
    json.begin_row();
    json.text("keyword", row.label);
    json.text("country", row.country);
    json.text("phrase", row.phrase);
    json.text("day", storage::format_day(row.point.day));
    json.number("rank", as_number(row.point.rank));
    json.number("volume", as_number(row.point.volume));
    json.number("difficulty", as_number(row.point.difficulty));
  }
  return {};
}

// Column indexes 0 to 6 follow kHistoryColumns. An absent rank, volume or difficulty reaches
// sheet.number as nullopt through as_cell.
std::expected<void, export_files::XlsxError> write_history_row(Sheet& sheet,
                                                               const repos::HistoryRow& row) {
  TRY(sheet.next_row());
  TRY(sheet.text(0, row.label));
  TRY(sheet.text(1, quor_core::ascii_upper(row.country)));
  TRY(sheet.text(2, row.phrase));
  TRY(sheet.text(3, storage::format_day(row.point.day)));
  TRY(sheet.number(4, as_cell(row.point.rank)));
  TRY(sheet.number(5, as_cell(row.point.volume)));
  return sheet.number(6, as_cell(row.point.difficulty));
}

// The rows into the sheet "History", and their ranks into the grid.
std::expected<void, ApiError> write_history_rows(HistoryRows rows, Sheet& sheet, RankGrid& grid) {
  for (const repos::HistoryRow& row : rows) {
    TRY(from_xlsx(write_history_row(sheet, row)));
    // The row enters the grid only after its sheet cells are written, so a failed write stops
    // before the grid sees that row.
    grid.add(row);
  }
  return {};
}

}  // namespace

std::expected<void, ApiError> read_rank_history(
    const Engine& engine, std::int64_t project_id, storage::Day as_of,
    const std::function<std::expected<void, ApiError>(HistoryRows)>& take,
    ExportProgress& progress) {
  // The lower bound of each keyword's load is kHistoryDaysBack days before `as_of`, and `as_of` is
  // the upper bound.
  const storage::Day first = storage::days_before(std::chrono::sys_days(as_of), kHistoryDaysBack);
  // The keyword list is loaded once in its own with_db call. Each keyword's rows then come in a
  // separate call, so the lock is released between keywords and is never held while `take` writes.
  const auto keywords = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::list_keyword_ids_by_label(conn, project_id);
  }));
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    const auto rows = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
      return repos::load_keyword_history_rows(conn, project_id, keywords[i], first, as_of);
    }));
    // `rows` is a span over this iteration's vector and is valid only during the call. A consumer
    // that keeps anything must copy it, as RankGrid::add does.
    TRY(take(rows));
    // Progress counts keywords: after the third of ten it reports done 3, total 10.
    progress.advance(i + 1, keywords.size());
  }
  return {};
}

std::vector<std::string> history_row_cells(const repos::HistoryRow& row) {
  return {row.label,
          row.country,
          row.phrase,
          storage::format_day(row.point.day),
          decimal_or_empty(row.point.rank),
          decimal_or_empty(row.point.volume),
          decimal_or_empty(row.point.difficulty)};
}

// `days_` gathers each distinct day across all groups. The key upper-cases the country, so "us"
// and "US" rows of one label fall into one group.
void RankGrid::add(const repos::HistoryRow& row) {
  days_.insert(row.point.day);
  Ranks& ranks = groups_[{row.label, quor_core::ascii_upper(row.country)}];
  // A later row of the same day takes the earlier one's place.
  if (!ranks.empty() && ranks.back().first == row.point.day) {
    ranks.back().second = row.point.rank;
  } else {
    ranks.emplace_back(row.point.day, row.point.rank);
  }
}

std::expected<void, export_files::XlsxError> RankGrid::write(export_files::Workbook& book) const {
  // `days_` is a set, so `days` is ascending and holds no duplicates, and every day of every group
  // is in it.
  const std::vector<storage::Day> days(days_.begin(), days_.end());
  std::vector<std::string> day_names;
  std::vector<SheetColumn> columns = {{"Keyword", 24}, {"Market", 11}};
  day_names.reserve(days.size());
  for (const storage::Day day : days) day_names.push_back(storage::format_day(day));
  for (const std::string& name : day_names) columns.push_back({name, kDayColumnWidth});
  // The sheet has 2 columns plus one per distinct day; for example, 30 days with pages give 32
  // columns.
  Sheet sheet = TRY(book.add_sheet("Rank grid", columns));
  for (const auto& [group, ranks] : groups_) {
    TRY(sheet.next_row());
    TRY(sheet.text(0, group.first));
    TRY(sheet.text(1, group.second));
    for (const auto& [day, rank] : ranks) {
      // lower_bound finds the day's exact index, because every group day was inserted into
      // `days_`.
      const auto column = std::ranges::lower_bound(days, day) - days.begin();
      // A day's column is its index plus 2, past Keyword and Market, so the third day lands in
      // column 4. Days a group lacks are never written.
      TRY(sheet.number(static_cast<std::uint16_t>(column + 2), as_cell(rank)));
    }
  }
  return sheet.finish();
}

std::expected<void, ApiError> write_history_export(const Engine& engine, std::int64_t project_id,
                                                   storage::Day as_of, api::ExportFormat format,
                                                   export_files::PendingFile& file,
                                                   ExportProgress& progress) {
  // Binds the engine, project, day and progress, so each format below supplies only its consumer.
  const auto read = [&](const std::function<std::expected<void, ApiError>(HistoryRows)>& take) {
    return read_rank_history(engine, project_id, as_of, take, progress);
  };
  switch (format) {
    case api::ExportFormat::Csv:
      return write_text_file(file, [&](export_files::TextOutput& out) {
        out.write(export_files::csv_line(kHistoryCsvHeader));
        out.write(export_files::kCsvLineEnd);
        return read([&](HistoryRows rows) { return write_history_csv(rows, out); });
      });
    case api::ExportFormat::Json:
      return write_text_file(file, [&](export_files::TextOutput& out) {
        export_files::JsonRowsWriter json(out);
        auto written = read([&](HistoryRows rows) { return write_history_json(rows, json); });
        // finish runs even when the read failed; the failure is then returned, so
        // write_text_file's TRY returns it before close.
        json.finish();
        return written;
      });
    case api::ExportFormat::Xlsx:
      return write_workbook_file(
          file, [&](export_files::Workbook& book) -> std::expected<void, ApiError> {
            // History is finished before the grid adds its sheet, and the grid is written last,
            // once every row has been gathered.
            Sheet history = TRY(from_xlsx(book.add_sheet("History", kHistoryColumns)));
            RankGrid grid;
            TRY(read([&](HistoryRows rows) { return write_history_rows(rows, history, grid); }));
            TRY(from_xlsx(history.finish()));
            return from_xlsx(grid.write(book));
          });
  }
  // Reached only for a format outside the three cases, with nothing written.
  return {};
}

}  // namespace engine::exports
