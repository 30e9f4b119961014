#pragma once

// What an export wrote, read back.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "export-files/text_output.h"
#include "platform/unique_fd.h"
#include "tests/fakes/temp_dir.h"

namespace export_files::testing {

// The whole file.
std::string read_file(const std::filesystem::path& file);

// A TextOutput over a new file of its own.
class TextFile {
 public:
  TextFile();
  TextOutput& output() { return *output_; }
  // Closes the output (a failure fails the test) and reads the file.
  std::string text();

 private:
  fakes::TempDir dir_;
  platform::UniqueFd fd_;
  std::optional<TextOutput> output_;
};

// Reads an xlsx file back with openpyxl, a reader that shares nothing with
// the writer, and gives what it found as JSON: one object per sheet in
// order, {"name", "freeze" (the top-left cell of the scrolling pane, or
// null), "filter" (the autofilter's range, or null), "widths" (column letter
// to width, for columns with a set width), "bold" (whether each cell of row
// 1 is bold), "rows" (every row, each cell null or {"t": openpyxl's data
// type, "v": value})}. A file openpyxl cannot read fails the test.
nlohmann::json read_workbook(const std::filesystem::path& file);

// Every part of the xlsx package (its XML), one after the other.
std::string package_text(const std::filesystem::path& file);

// The cell values of a sheet read by read_workbook, null for blank cells.
nlohmann::json cell_values(const nlohmann::json& sheet);

}  // namespace export_files::testing
