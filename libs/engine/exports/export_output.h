#pragma once

// How an export's producer fills its file: text through a TextOutput, or a
// workbook, each turning the writers' failures into the engine's.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/base/api_error.h"
#include "export-files/pending_file.h"
#include "export-files/text_output.h"
#include "export-files/workbook.h"
#include "platform/os_error.h"
#include "quor-core/try.h"

namespace engine::exports {

// internal "xlsx export failed: " and the writer's words.
ApiError xlsx_error(const export_files::XlsxError& error);
// internal with the system's text: a file that cannot be made or written.
ApiError file_error(const platform::OsError& error);

template <typename T>
std::expected<T, ApiError> from_xlsx(std::expected<T, export_files::XlsxError> result) {
  if (!result) return std::unexpected(xlsx_error(result.error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return *std::move(result);
  }
}

// An optional count or score as a JSON number, a cell's number, or a CSV
// cell's decimal text ("" when absent).
template <typename T>
std::optional<std::int64_t> as_number(const std::optional<T>& value) {
  if (!value) return std::nullopt;
  return static_cast<std::int64_t>(*value);
}

template <typename T>
std::optional<double> as_cell(const std::optional<T>& value) {
  if (!value) return std::nullopt;
  return static_cast<double>(*value);
}

template <typename T>
std::string decimal_or_empty(const std::optional<T>& value) {
  return value ? std::to_string(*value) : std::string();
}

// Runs `write(TextOutput&)`, which gives std::expected<void, ApiError>, over
// the file, then makes sure every byte reached it.
template <typename Write>
std::expected<void, ApiError> write_text_file(export_files::PendingFile& file, Write&& write) {
  export_files::TextOutput out(file.fd());
  TRY(write(out));
  if (auto closed = out.close(); !closed) return std::unexpected(file_error(closed.error()));
  return {};
}

// Runs `write(Workbook&)`, which gives std::expected<void, ApiError>, then
// saves the workbook into the file. The writer's temporary files go beside it.
template <typename Write>
std::expected<void, ApiError> write_workbook_file(export_files::PendingFile& file, Write&& write) {
  file.close_fd();
  export_files::Workbook book =
      TRY(from_xlsx(export_files::Workbook::create(file.path(), file.path().parent_path())));
  TRY(write(book));
  return from_xlsx(book.close());
}

}  // namespace engine::exports
