#pragma once

// The xlsx workbooks of the exports, over libxlsxwriter. Every sheet starts
// with a header row of bold names with set column widths and a frozen top
// row; data rows follow from row 1 with no gaps; a finished sheet with data
// rows gets an autofilter over all of them. Rows go to temporary files as
// they are written, not into memory, and only what the xlsx format itself
// defines is written (strings inline in their cells), so any spreadsheet
// program opens the file.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace export_files {

// Why a workbook could not be written, in the writer's own words.
struct XlsxError {
  std::string message;
};

// One header cell: its name and its width in the spreadsheet's character
// units.
struct SheetColumn {
  std::string_view name;
  double width = 0;
};

class Sheet {
 public:
  // Moves to the next data row; the first call moves to row 1. A sheet
  // holds 1,048,576 rows, its header included.
  std::expected<void, XlsxError> next_row();
  // A string cell in the current row; nothing for an empty text.
  std::expected<void, XlsxError> text(std::uint16_t column, std::string_view value);
  // A number cell in the current row; nothing for an absent or non-finite
  // value.
  std::expected<void, XlsxError> number(std::uint16_t column, std::optional<double> value);
  // Sets the autofilter over the header and the data rows, when there are
  // data rows and columns.
  std::expected<void, XlsxError> finish();

  std::uint32_t last_row() const { return row_; }

 private:
  friend class Workbook;
  Sheet(lxw_worksheet* sheet, std::string name, std::uint16_t columns)
      : sheet_(sheet), name_(std::move(name)), columns_(columns) {}

  lxw_worksheet* sheet_;
  std::string name_;
  std::uint16_t columns_;
  std::uint32_t row_ = 0;
  std::string cell_;  // the current text, NUL-terminated for the writer
};

class Workbook {
 public:
  // A workbook that close() saves to `file`; its rows wait in temporary
  // files in `scratch` meanwhile.
  static std::expected<Workbook, XlsxError> create(const std::filesystem::path& file,
                                                   const std::filesystem::path& scratch);

  Workbook(Workbook&& other) noexcept;
  Workbook& operator=(Workbook&&) = delete;
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;
  // Drops an unsaved workbook.
  ~Workbook();

  // Adds the next sheet, `name`, with its header row written.
  std::expected<Sheet, XlsxError> add_sheet(std::string_view name,
                                            std::span<const SheetColumn> columns);
  // Saves the workbook. Its sheets are of no use afterwards.
  std::expected<void, XlsxError> close();

 private:
  Workbook(lxw_workbook* book, lxw_format* bold) : book_(book), bold_(bold) {}

  lxw_workbook* book_;
  lxw_format* bold_;
};

}  // namespace export_files
