/*
 * Turns texts into CSV cells: the formula guard first, then quoting only when a separator, quote
 * or line break is present. reads_as_number decides whether a leading minus starts a plain
 * negative number or something a spreadsheet might run. csv_line applies csv_cell to each cell,
 * whether it is held as a string or a string view.
 */
#include "export-files/csv.h"

#include <array>

#include "quor-core/text/ascii.h"

namespace export_files {
namespace {

// Moves past a run of ASCII digits; how many there were.
std::size_t skip_digits(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && quor_core::is_ascii_digit(text[pos])) ++pos;
  return pos - start;
}

// The sign is already stripped by reads_as_number, so "-inf" reaches this as "inf".
bool is_named_number(std::string_view text) {
  static constexpr std::array<std::string_view, 3> kNames = {"inf", "infinity", "nan"};
  for (std::string_view name : kNames) {
    if (quor_core::equals_ignoring_ascii_case(text, name)) return true;
  }
  return false;
}

bool needs_guard(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '\t':
    case '\r':
    case '+':
    case '=':
    case '@':
      return true;
    case '-':
      // "-12.5" stays bare, while "-A1+1" or a lone "-" gets the apostrophe.
      return !reads_as_number(text);
    default:
      return false;
  }
}

}  // namespace

bool reads_as_number(std::string_view text) {
  // Only one sign is taken off, so "--1" does not read as a number.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (is_named_number(text)) return true;
  std::size_t pos = 0;
  std::size_t digits = skip_digits(text, pos);
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    digits += skip_digits(text, pos);
  }
  // A lone "." has no digits and fails, while "5." and ".5" both pass.
  if (digits == 0) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    // An exponent needs a digit: "1e" and "1e+" fail, "1e5" passes.
    if (skip_digits(text, pos) == 0) return false;
  }
  // Anything left over, such as a space or "%", makes the text not a number.
  return pos == text.size();
}

std::string formula_guarded(std::string_view text) {
  std::string cell;
  if (needs_guard(text)) cell += '\'';
  cell += text;
  return cell;
}

std::string csv_cell(std::string_view text) {
  // The guard comes before quoting, so the apostrophe lands inside the quotes.
  std::string cell = formula_guarded(text);
  // A leading TAB is guarded but not quoted, since TAB is not among the characters that force
  // quotes.
  if (cell.find_first_of("\",\n\r") == std::string::npos) return cell;
  return quoted_cell(cell);
}

std::string quoted_cell(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Each quote is written twice: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

namespace {

template <typename Text>
std::string join_cells(std::span<const Text> cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    line += csv_cell(cells[i]);
  }
  return line;
}

}  // namespace

std::string csv_line(std::span<const std::string> cells) {
  return join_cells(cells);
}

std::string csv_line(std::span<const std::string_view> cells) {
  return join_cells(cells);
}

}  // namespace export_files
