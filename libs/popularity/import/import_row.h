#pragma once

// One data record of an imported file read into a row, or the reason it
// gives none.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "popularity/import/import_columns.h"

namespace popularity {

struct PopularityImportRow {
  std::string phrase;     // trimmed; case and inner spacing as in the file
  std::string country;    // two lower-case ASCII letters
  std::uint64_t row = 0;  // 1 is the header; blank lines are not counted
  double value = 0;       // finite and not negative

  friend bool operator==(const PopularityImportRow&, const PopularityImportRow&) = default;
};

// A number as spreadsheets and tools write it: blanks, commas and
// underscores are grouping, dots are grouping only in groups of three
// digits ("1.234.567"), a final k or m multiplies. Nothing for anything
// else, negatives included.
std::optional<double> parse_import_value(std::string_view cell);

// The row, or the problem message of the record.
std::expected<PopularityImportRow, std::string> parse_import_row(
    std::span<const std::string> record, const ImportColumns& columns,
    const std::optional<std::string>& default_country, std::uint64_t row);

}  // namespace popularity
