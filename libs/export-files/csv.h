#pragma once

// The CSV of the exports: cells joined with ",", lines ended by CR LF, no
// byte-order mark. A cell that a spreadsheet would take for a formula gets
// an apostrophe in front; a cell that holds a separator, a quote or a line
// break is quoted with its quotes doubled.
#include <span>
#include <string>
#include <string_view>

namespace export_files {

inline constexpr std::string_view kCsvLineEnd = "\r\n";

// True when the whole text is a number as a spreadsheet reads one: an
// optional sign, then digits with an optional "." (one digit at least) and
// an optional exponent, or "inf", "infinity" or "nan" in any letter case.
bool reads_as_number(std::string_view text);

// `text` with "'" in front when it starts with TAB, CR, "+", "=" or "@",
// or with "-" but is not a number: a spreadsheet then shows it as text
// rather than running it as a formula, quoted or not.
std::string formula_guarded(std::string_view text);

// The cell of `text`: "'" in front when it starts with TAB, CR, "+", "="
// or "@", or with "-" but is not a number; then quoted when it holds a
// double quote, ",", LF or CR.
std::string csv_cell(std::string_view text);

// `text` in double quotes, each double quote in it doubled.
std::string quoted_cell(std::string_view text);

// The cells through csv_cell, joined with ","; no line end.
std::string csv_line(std::span<const std::string> cells);
std::string csv_line(std::span<const std::string_view> cells);

}  // namespace export_files
