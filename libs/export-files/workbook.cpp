/*
 * Wraps libxlsxwriter. create opens a workbook in constant-memory mode with a bold header format,
 * and add_sheet writes a sheet's header, widths and frozen top row. The Sheet that add_sheet
 * returns writes cells into its current row as next_row moves forward. Library error codes become
 * XlsxError values carrying the library's message.
 */
#include "export-files/workbook.h"

#include <xlsxwriter.h>

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "quor-core/try.h"

namespace export_files {
namespace {

std::expected<void, XlsxError> checked(lxw_error error) {
  if (error == LXW_NO_ERROR) return {};
  return std::unexpected(XlsxError{lxw_strerror(error)});
}

}  // namespace

std::expected<void, XlsxError> Sheet::next_row() {
  // Rows are counted from 0 and LXW_ROW_MAX is the count, so the last index is one below it. With
  // the header in row 0, that leaves 1,048,575 data rows.
  if (row_ + 1 >= LXW_ROW_MAX) {
    return std::unexpected(XlsxError{
        fmt::format("the sheet \"{}\" would need more than {} rows; export as CSV or JSON instead",
                    name_, LXW_ROW_MAX)});
  }
  ++row_;
  return {};
}

std::expected<void, XlsxError> Sheet::text(std::uint16_t column, std::string_view value) {
  if (value.empty()) return {};
  // The value is copied because a string_view need not end in NUL; the member reuses its storage
  // from cell to cell.
  cell_.assign(value);
  return checked(worksheet_write_string(sheet_, row_, column, cell_.c_str(), nullptr));
}

std::expected<void, XlsxError> Sheet::number(std::uint16_t column, std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return {};
  return checked(worksheet_write_number(sheet_, row_, column, *value, nullptr));
}

std::expected<void, XlsxError> Sheet::finish() {
  // The columns_ check keeps columns_ - 1 from wrapping around below.
  if (row_ == 0 || columns_ == 0) return {};
  // The filter runs from A1 to the last row and column: two data rows over three columns give
  // A1:C3.
  return checked(worksheet_autofilter(sheet_, 0, 0, row_, static_cast<lxw_col_t>(columns_ - 1)));
}

std::expected<Workbook, XlsxError> Workbook::create(const std::filesystem::path& file,
                                                    const std::filesystem::path& scratch) {
  std::string scratch_dir = scratch.string();
  lxw_workbook_options options{};
  // Each row goes to the sheet's temporary file once the next one starts,
  // so a sheet of a million rows costs no more memory than one of ten.
  options.constant_memory = LXW_TRUE;
  options.tmpdir = scratch_dir.data();  // copied by the writer
  // made owns the workbook from here, so an early return below frees it through the destructor.
  Workbook made(workbook_new_opt(file.c_str(), &options), nullptr);
  if (!made.book_) return std::unexpected(XlsxError{"cannot start a workbook"});
  made.bold_ = workbook_add_format(made.book_);
  if (!made.bold_) return std::unexpected(XlsxError{"cannot make the header format"});
  format_set_bold(made.bold_);
  return made;
}

Workbook::Workbook(Workbook&& other) noexcept
    : book_(std::exchange(other.book_, nullptr)), bold_(other.bold_) {}

Workbook::~Workbook() {
  if (book_) lxw_workbook_free(book_);
}

std::expected<Sheet, XlsxError> Workbook::add_sheet(std::string_view name,
                                                    std::span<const SheetColumn> columns) {
  if (columns.size() > LXW_COL_MAX) {
    return std::unexpected(XlsxError{
        fmt::format("the sheet \"{}\" would need more than {} columns", name, LXW_COL_MAX)});
  }
  const std::string title(name);
  lxw_worksheet* sheet = workbook_add_worksheet(book_, title.c_str());
  if (!sheet) return std::unexpected(XlsxError{fmt::format("cannot add the sheet \"{}\"", name)});
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const auto column = static_cast<lxw_col_t>(i);
    const std::string header(columns[i].name);
    TRY(checked(worksheet_write_string(sheet, 0, column, header.c_str(), bold_)));
    TRY(checked(worksheet_set_column(sheet, column, column, columns[i].width, nullptr)));
  }
  // Freezes everything above row 1, which is the header; readers see this as the pane starting at
  // A2.
  worksheet_freeze_panes(sheet, 1, 0);
  return Sheet(sheet, title, static_cast<std::uint16_t>(columns.size()));
}

std::expected<void, XlsxError> Workbook::close() {
  // workbook_close also frees the workbook, so book_ is nulled and the destructor leaves it alone.
  const lxw_error error = workbook_close(std::exchange(book_, nullptr));
  return checked(error);
}

}  // namespace export_files
