/*
 * Pins the CSV cell rules by example. A leading "=", "+", "@", tab, carriage return or "-" gets an
 * apostrophe, but a "-" does not when the text reads as a number. A comma, quote or line break
 * puts the cell in quotes, with inner quotes doubled.
 */
#include "export-files/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace export_files {
namespace {

TEST(CsvCell, GuardsFormulasAndQuotesSeparators) {
  struct Case {
    std::string text;
    std::string cell;
  };
  // A leading "-" is guarded only when the whole text fails to read as a number: "-1." passes,
  // while "-1e" and "-12 " (trailing space) do not. The carriage return case is both guarded and
  // quoted.
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"-12", "-12"},
      {"-3.5e2", "-3.5e2"},
      {"-inf", "-inf"},
      {"-Infinity", "-Infinity"},
      {"-NaN", "-NaN"},
      {"-.5", "-.5"},
      {"-1.", "-1."},
      {"-x", "'-x"},
      {"-", "'-"},
      {"-.", "'-."},
      {"-1e", "'-1e"},
      {"-1e+", "'-1e+"},
      {"- 1", "'- 1"},
      {"-12 ", "'-12 "},
      {"=1+1", "'=1+1"},
      {"+44", "'+44"},
      {"@sum", "'@sum"},
      {"\tindent", "'\tindent"},
      {"\rreturn", "\"'\rreturn\""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"@a,b", "\"'@a,b\""},
      {"mid=dle", "mid=dle"},
  };
  for (const Case& c : cases) EXPECT_EQ(csv_cell(c.text), c.cell) << c.text;
}

TEST(CsvCell, ReadsNumbersAsASpreadsheetDoes) {
  struct Case {
    const char* text;
    bool number;
  };
  // These cases accept a sign, a lone leading or trailing point, an exponent with digits, and inf,
  // infinity or nan in any case. Hex, a bare exponent and a trailing space are rejected.
  const Case cases[] = {
      {"0", true},     {"+7", true},    {"12.50", true},    {".5", true},       {"5.", true},
      {"1E-3", true},  {"1e+03", true}, {"inf", true},      {"INFINITY", true}, {"nan", true},
      {"", false},     {".", false},    {"e5", false},      {"1e", false},      {"1.2.3", false},
      {"0x1F", false}, {"--1", false},  {"infinit", false}, {"1 ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(reads_as_number(c.text), c.number) << c.text;
}

TEST(CsvLine, JoinsGuardedCellsWithCommas) {
  const std::vector<std::string> cells = {"keyword", "", "=cmd", "a,b", "12"};
  EXPECT_EQ(csv_line(cells), "keyword,,'=cmd,\"a,b\",12");
  EXPECT_EQ(csv_line(std::vector<std::string>{}), "");
  constexpr std::string_view kHeader[] = {"keyword", "previous_rank"};
  EXPECT_EQ(csv_line(kHeader), "keyword,previous_rank");
}

}  // namespace
}  // namespace export_files
