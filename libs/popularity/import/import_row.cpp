/*
 * Reads one CSV record into an import row. The keyword, country and value cells are taken by the
 * resolved column indexes and checked in turn, and the first failing check becomes the row's
 * problem message. The value parser drops grouping marks, then decides whether dots group digits
 * before reading the number.
 */
#include "popularity/import/import_row.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "quor-core/text/ascii.h"
#include "quor-core/text/lower_case.h"
#include "quor-core/text/name_text.h"
#include "quor-core/text/utf8.h"
#include "quor-core/vocab.h"

namespace popularity {
namespace {

// "1.234" and "1.234.567": one to three digits, then groups of exactly three.
bool has_dot_grouping(std::string_view text) {
  const std::size_t first = text.find('.');
  if (first == std::string_view::npos || first == 0 || first > 3) return false;
  if (!quor_core::is_ascii_digits(text.substr(0, first))) return false;
  // Walks the groups of three after each dot. "12.345.678" checks "345", then "678", and ends
  // exactly at the text's end; "1.23" and "1.2345" fail.
  for (std::size_t start = first + 1;; start += 4) {
    const std::string_view group = text.substr(start, 3);
    if (group.size() != 3 || !quor_core::is_ascii_digits(group)) return false;
    if (start + 3 == text.size()) return true;
    if (text[start + 3] != '.') return false;
  }
}

std::string without_grouping_marks(std::string_view cell) {
  static constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
  std::string text;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    // The no-break space is two bytes, so the extra increment skips its second byte.
    if (cell.substr(i).starts_with(kNoBreakSpace)) {
      ++i;
    } else if (cell[i] != ' ' && cell[i] != ',' && cell[i] != '_') {
      text.push_back(cell[i]);
    }
  }
  return text;
}

std::string_view cell_at(std::span<const std::string> record, std::size_t column) {
  // A short record yields an empty cell rather than an error. The checks below then report an
  // empty keyword, a missing country without a default, or no numeric value.
  return column < record.size() ? std::string_view(record[column]) : std::string_view();
}

}  // namespace

std::optional<double> parse_import_value(std::string_view cell) {
  std::string text = without_grouping_marks(cell);
  // Grouping dots are erased and the case is left alone. Other text is lower-cased so that "K" and
  // "M" count: "1.234k" is not dot grouping and reads as 1.234 × 1000 = 1234.
  if (has_dot_grouping(text)) {
    std::erase(text, '.');
  } else {
    text = quor_core::to_lower_case(text);
  }
  double multiplier = 1;
  if (text.ends_with('k')) multiplier = 1e3;
  if (text.ends_with('m')) multiplier = 1e6;
  if (multiplier != 1) text.pop_back();
  // from_chars takes no leading '+'; one is allowed, a second is not.
  std::string_view number = text;
  if (number.starts_with('+') && !number.substr(1).starts_with('-')) number.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The whole remainder must be the number: "12abc" and an empty cell fail, while "1e3" passes
  // because from_chars reads exponents.
  if (error != std::errc() || end != number.data() + number.size() || number.empty()) {
    return std::nullopt;
  }
  value *= multiplier;
  // "inf" and "nan" parse but are rejected here, as are negatives.
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

std::expected<PopularityImportRow, std::string> parse_import_row(
    std::span<const std::string> record, const ImportColumns& columns,
    const std::optional<std::string>& default_country, std::uint64_t row) {
  PopularityImportRow result;
  result.row = row;
  result.phrase = quor_core::utf8::trim_white_space(cell_at(record, columns.keyword));
  if (result.phrase.empty()) return std::unexpected("empty keyword");
  // The keyword becomes a label: one line, within a label's length.
  switch (quor_core::phrase_fault(result.phrase)) {
    case quor_core::NameFault::None:
      break;
    case quor_core::NameFault::Controls:
      return std::unexpected("keyword with control characters");
    case quor_core::NameFault::TooLong:
      return std::unexpected(
          fmt::format("keyword longer than {} characters", quor_core::kMaxNameChars));
  }

  const std::string_view country_cell =
      columns.country ? quor_core::utf8::trim_white_space(cell_at(record, *columns.country))
                      : std::string_view();
  // A country cell that is present but unrecognised fails the row instead of falling back. Only an
  // empty cell uses the default.
  if (!country_cell.empty()) {
    auto country = quor_core::normalize_country_code(country_cell);
    if (!country)
      return std::unexpected("unrecognised country '" + std::string(country_cell) + "'");
    result.country = *std::move(country);
  } else if (default_country) {
    result.country = *default_country;
  } else {
    return std::unexpected("missing country");
  }

  const std::string_view value_cell =
      quor_core::utf8::trim_white_space(cell_at(record, columns.value));
  const auto value = parse_import_value(value_cell);
  if (!value) return std::unexpected("no numeric value in '" + std::string(value_cell) + "'");
  result.value = *value;
  return result;
}

}  // namespace popularity
