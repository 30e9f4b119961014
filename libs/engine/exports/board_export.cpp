/*
 * Writes one project's keyword board to an export file as CSV, JSON or XLSX. CSV and JSON read
 * flat rows from storage, one per keyword and market over the board's history window. XLSX instead
 * builds the board view and writes a Board sheet of market cells followed by a Competitors sheet.
 * Each sheet write goes through TRY, so the first XLSX failure stops the workbook and is returned.
 */
#include "engine/exports/board_export.h"

#include <string_view>

#include "engine/base/db_call.h"
#include "engine/exports/export_output.h"
#include "engine/views/board.h"
#include "export-files/csv.h"
#include "export-files/json_rows.h"
#include "quor-core/text/ascii.h"

namespace engine::exports {
namespace {

namespace repos = storage::repos;
using export_files::Sheet;
using export_files::SheetColumn;

// CSV header names; board_row_cells must return its cells in exactly this order, one per name.
constexpr std::string_view kBoardCsvHeader[] = {
    "keyword",    "section",       "hidden", "source",     "country",    "phrase",
    "rank",       "previous_rank", "volume", "difficulty", "popularity", "popularity_source",
    "checked_day"};

// Titles and widths of the Board sheet; write_cell_row fills these columns by index, 0 through 15.
constexpr SheetColumn kBoardColumns[] = {{"Keyword", 24},
                                         {"Section", 11},
                                         {"Source", 11},
                                         {"Market", 11},
                                         {"Phrase", 24},
                                         {"Rank", 11},
                                         {"Previous rank", 11},
                                         {"Change", 11},
                                         {"Volume", 11},
                                         {"Difficulty", 11},
                                         {"Calibration", 11},
                                         {"Popularity", 11},
                                         {"Popularity source", 24},
                                         {"Opportunity", 11},
                                         {"Verdict", 11},
                                         {"Checked", 11}};

// Titles and widths of the Competitors sheet, filled by index 0 through 10 in
// write_competitor_row.
constexpr SheetColumn kCompetitorColumns[] = {
    {"Market", 11},         {"Relation", 11},    {"App", 24},       {"Developer", 24},
    {"App ID", 24},         {"Ahead of us", 11}, {"Behind us", 11}, {"Avg rank", 11},
    {"Shared phrases", 11}, {"Score", 11},       {"Ratings", 11}};

// A missing popularity source stays missing, so each caller chooses how to show it.
// board_row_cells writes an empty cell for it.
std::optional<std::string_view> popularity_source_text(const repos::BoardExportRow& row) {
  if (!row.popularity_source) return std::nullopt;
  return quor_core::to_text(*row.popularity_source);
}

std::optional<std::string> checked_day_text(const repos::BoardExportRow& row) {
  if (!row.day) return std::nullopt;
  return storage::format_day(*row.day);
}

// Writes the header, then one line per row, each ended by kCsvLineEnd. With no rows, the output
// holds only the header line.
void write_board_csv(std::span<const repos::BoardExportRow> rows, export_files::TextOutput& out) {
  out.write(export_files::csv_line(kBoardCsvHeader));
  out.write(export_files::kCsvLineEnd);
  for (const repos::BoardExportRow& row : rows) {
    out.write(export_files::csv_line(board_row_cells(row)));
    out.write(export_files::kCsvLineEnd);
  }
}

// JSON keys are camelCase, while the CSV header is snake_case; the two formats carry the same
// fields.
void write_board_json(std::span<const repos::BoardExportRow> rows, export_files::TextOutput& out) {
  export_files::JsonRowsWriter json(out);
  for (const repos::BoardExportRow& row : rows) {
    json.begin_row();
    json.text("keyword", row.label);
    json.text("section", storage::enum_text(row.section));
    json.boolean("hidden", row.hidden);
    json.text("source", storage::enum_text(row.keyword_source));
    json.text("country", row.country);
    json.text("phrase", row.phrase);
    json.number("rank", as_number(row.rank));
    json.number("previousRank", as_number(row.previous_rank));
    json.number("volume", as_number(row.volume));
    json.number("difficulty", as_number(row.difficulty));
    json.number("popularity", as_number(row.popularity));
    json.optional_text("popularitySource", popularity_source_text(row));
    const auto day = checked_day_text(row);
    json.optional_text("checkedDay", day);
  }
  // Called once, after the last row, to end the JSON output.
  json.finish();
}

// Previous rank minus rank: positive when the app moved up.
std::optional<double> rank_change(const views::Cell& cell) {
  if (!cell.rank || !cell.prev_rank) return std::nullopt;
  // Example: a previous rank of 12 and a rank of 8 give a change of 4.
  return static_cast<double>(*cell.prev_rank) - static_cast<double>(*cell.rank);
}

std::expected<void, export_files::XlsxError> write_cell_row(Sheet& sheet,
                                                            const views::BoardSection& section,
                                                            const views::BoardRow& row,
                                                            const std::string& country,
                                                            const views::Cell& cell) {
  TRY(sheet.next_row());
  TRY(sheet.text(0, row.label));
  TRY(sheet.text(1, views::to_text(section.id)));
  TRY(sheet.text(2, storage::enum_text(row.source)));
  // The market code is upper-cased for display in the Market column.
  TRY(sheet.text(3, quor_core::ascii_upper(country)));
  TRY(sheet.text(4, cell.phrase));
  TRY(sheet.number(5, as_cell(cell.rank)));
  TRY(sheet.number(6, as_cell(cell.prev_rank)));
  TRY(sheet.number(7, rank_change(cell)));
  TRY(sheet.number(8, as_cell(cell.estimate.volume)));
  TRY(sheet.number(9, as_cell(cell.estimate.difficulty)));
  TRY(sheet.text(10, views::to_text(cell.calibration)));
  // With no popularity on the cell, columns 11 and 12 are left blank.
  if (cell.popularity) {
    TRY(sheet.number(11, static_cast<double>(cell.popularity->score)));
    TRY(sheet.text(12, quor_core::to_text(cell.popularity->source)));
  }
  TRY(sheet.number(13, as_cell(cell.opportunity)));
  TRY(sheet.text(14, quor_core::to_text(cell.verdict)));
  // The last column shows the cell's checked flag as yes or no.
  return sheet.text(15, cell.checked ? "yes" : "no");
}

std::expected<void, export_files::XlsxError> write_competitor_row(
    Sheet& sheet, const std::string& country, const views::CompetitorRow& competitor) {
  TRY(sheet.next_row());
  TRY(sheet.text(0, quor_core::ascii_upper(country)));
  TRY(sheet.text(1, views::to_text(competitor.relation)));
  TRY(sheet.text(2, competitor.app.name));
  TRY(sheet.text(3, competitor.app.developer.value_or("")));
  TRY(sheet.text(4, competitor.app.id));
  TRY(sheet.number(5, competitor.ahead_count));
  TRY(sheet.number(6, competitor.behind_count));
  TRY(sheet.number(7, competitor.avg_rank));
  TRY(sheet.number(8, competitor.shared_phrases));
  TRY(sheet.number(9, competitor.score));
  return sheet.number(10, static_cast<double>(competitor.app.rating_count));
}

std::expected<void, export_files::XlsxError> write_board_sheets(export_files::Workbook& book,
                                                                const views::Board& board) {
  // Adds one Board row for every market cell of every keyword row in every section, in view order.
  Sheet cells = TRY(book.add_sheet("Board", kBoardColumns));
  for (const views::BoardSection& section : board.sections) {
    for (const views::BoardRow& row : section.rows) {
      for (const auto& [country, cell] : row.cells) {
        TRY(write_cell_row(cells, section, row, country, cell));
      }
    }
  }
  // The Board sheet is finished before the Competitors sheet is added.
  TRY(cells.finish());
  Sheet competitors = TRY(book.add_sheet("Competitors", kCompetitorColumns));
  // Competitors are grouped by market; each competitor row repeats its market code.
  for (const auto& [country, list] : board.competitors_by_market) {
    for (const views::CompetitorRow& competitor : list) {
      TRY(write_competitor_row(competitors, country, competitor));
    }
  }
  return competitors.finish();
}

}  // namespace

std::expected<std::vector<repos::BoardExportRow>, ApiError> load_board_export_rows(
    const Engine& engine, std::int64_t project_id, storage::Day as_of) {
  // Uses the board view's history and compare day counts, so these rows cover the same window as
  // the board.
  const repos::BoardWindow window{as_of, views::kBoardHistoryDays, views::kBoardCompareDays};
  // A database failure is returned as the ApiError, and no rows are built.
  const auto keywords = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::load_board_rows(conn, project_id, window);
  }));
  std::vector<repos::BoardExportRow> rows;
  for (const repos::BoardKeyword& keyword : keywords) {
    for (const repos::BoardMarketRow& market : keyword.markets) {
      // Builds one flat row per keyword and market pair; a keyword with no markets adds nothing.
      rows.push_back(repos::board_export_row(keyword.keyword, market));
    }
  }
  return rows;
}

// Missing numbers, a missing popularity source and a missing day become empty cells.
std::vector<std::string> board_row_cells(const repos::BoardExportRow& row) {
  return {row.label,
          std::string(storage::enum_text(row.section)),
          row.hidden ? "true" : "false",
          std::string(storage::enum_text(row.keyword_source)),
          row.country,
          row.phrase,
          decimal_or_empty(row.rank),
          decimal_or_empty(row.previous_rank),
          decimal_or_empty(row.volume),
          decimal_or_empty(row.difficulty),
          decimal_or_empty(row.popularity),
          std::string(popularity_source_text(row).value_or("")),
          checked_day_text(row).value_or("")};
}

std::expected<void, ApiError> write_board_export(const Engine& engine, std::int64_t project_id,
                                                 storage::Day as_of, api::ExportFormat format,
                                                 export_files::PendingFile& file) {
  // The XLSX branch builds the board view from the project id alone and does not use as_of.
  if (format == api::ExportFormat::Xlsx) {
    const views::Board board = TRY(views::get_board(engine, std::to_string(project_id)));
    return write_workbook_file(file, [&](export_files::Workbook& book) {
      return from_xlsx(write_board_sheets(book, board));
    });
  }
  // CSV and JSON share the same loaded rows. A load failure returns before the file is written.
  const auto rows = TRY(load_board_export_rows(engine, project_id, as_of));
  return write_text_file(file, [&](export_files::TextOutput& out) -> std::expected<void, ApiError> {
    if (format == api::ExportFormat::Csv) {
      write_board_csv(rows, out);
    } else {
      write_board_json(rows, out);
    }
    return {};
  });
}

}  // namespace engine::exports
