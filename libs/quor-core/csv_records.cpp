/*
 * Splits CSV text into records of trimmed cells, one call at a time, keeping its place in pos_.
 * next skips blank lines, reads cells up to the delimiter or the line end, and hands quoted cells
 * to read_quoted. When quoting is malformed, skip_line moves past the rest of the line so the next
 * call starts on a fresh record. The reader holds only a view, so the text must outlive it.
 */
#include "quor-core/csv_records.h"

#include <algorithm>

#include "quor-core/text/utf8.h"

namespace quor_core {
namespace {

bool is_csv_line_end(char c) {
  return c == '\n' || c == '\r';
}

}  // namespace

char sniff_csv_delimiter(std::string_view text) {
  // With no newline, find returns npos and substr takes the whole text.
  std::string_view line = text.substr(0, text.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  const auto semicolons = std::ranges::count(line, ';');
  const auto commas = std::ranges::count(line, ',');
  const auto tabs = std::ranges::count(line, '\t');
  // Ties go to the comma, and the tab wins only when it strictly outnumbers both, so "a;b,c" gives
  // ','.
  const char candidate = semicolons > commas ? ';' : ',';
  return tabs > std::max(semicolons, commas) ? '\t' : candidate;
}

void CsvRecords::skip_line() {
  while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
  // Steps past the newline itself, unless the text ended first.
  if (pos_ < text_.size()) ++pos_;
}

// Reads a quoted cell whose opening quote is at pos_; the error text when
// the quotes are not closed properly.
std::optional<std::string> CsvRecords::read_quoted(std::string& cell) {
  ++pos_;
  while (pos_ < text_.size()) {
    const char c = text_[pos_++];
    if (c != '"') {
      cell.push_back(c);
    } else if (pos_ < text_.size() && text_[pos_] == '"') {
      cell.push_back('"');
      ++pos_;
    } else {
      // Blanks may stand between the closing quote and the delimiter.
      while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t') &&
             text_[pos_] != delimiter_) {
        ++pos_;
      }
      if (pos_ == text_.size() || text_[pos_] == delimiter_ || is_csv_line_end(text_[pos_])) {
        return std::nullopt;
      }
      // For example "ab"x, where text follows the closing quote.
      return "unexpected character after a closing quote";
    }
  }
  // The text ended inside the quotes; the caller drops the partial cell and reports the error.
  return "quoted field not closed";
}

std::optional<CsvRecords::Record> CsvRecords::next() {
  // Empty lines are no records.
  while (pos_ < text_.size() && is_csv_line_end(text_[pos_])) ++pos_;
  if (pos_ >= text_.size()) return std::nullopt;

  std::vector<std::string> cells;
  while (true) {
    std::string cell;
    // An unquoted cell is read again from here, and its leading blanks go at trimming.
    const std::size_t start = pos_;
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t') &&
           text_[pos_] != delimiter_) {
      ++pos_;
    }
    if (pos_ < text_.size() && text_[pos_] == '"') {
      if (auto problem = read_quoted(cell)) {
        skip_line();
        return Record(std::unexpect, *std::move(problem));
      }
    } else {
      pos_ = start;
      while (pos_ < text_.size() && text_[pos_] != delimiter_ && !is_csv_line_end(text_[pos_])) {
        cell.push_back(text_[pos_++]);
      }
    }
    // Quoted cells are trimmed as well, so blanks just inside the quotes are lost.
    cells.emplace_back(quor_core::utf8::trim_white_space(cell));
    // A delimiter means another cell follows, even an empty one, so "a," gives two cells.
    if (pos_ < text_.size() && text_[pos_] == delimiter_) {
      ++pos_;
      continue;
    }
    // "\r\n", a lone "\r" and "\n" all end the record.
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return Record(std::move(cells));
  }
}

}  // namespace quor_core
