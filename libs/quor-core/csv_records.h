#pragma once

// A small reader of CSV text as users' tools write it: one delimiter, the
// double quote for quoting (a doubled quote inside quotes is one quote),
// records of any length, cells trimmed of white space, empty lines skipped.
// A malformed record is reported on its own and the reading goes on at the
// next line.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quor_core {

class CsvRecords {
 public:
  CsvRecords(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {}

  using Record = std::expected<std::vector<std::string>, std::string>;
  // The next record, or nothing at the end of the text.
  std::optional<Record> next();

 private:
  std::optional<std::string> read_quoted(std::string& cell);
  void skip_line();

  std::string_view text_;
  char delimiter_;
  std::size_t pos_ = 0;
};

// The delimiter of a file, judged by its first line: ';' when semicolons
// outnumber commas, else ','; the tab when tabs outnumber that one.
char sniff_csv_delimiter(std::string_view text);

}  // namespace quor_core
