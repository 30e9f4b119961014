/*
 * Table tests for the CsvRecords reader on ragged, quoted, blank-padded and malformed input, and
 * for delimiter sniffing from the first line.
 */
#include "quor-core/csv_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quor_core {
namespace {

// Each record as "[cell|cell]", a malformed one as "error: message".
std::vector<std::string> read_all(std::string_view text, char delimiter) {
  std::vector<std::string> out;
  CsvRecords records(text, delimiter);
  // next() yields nothing once the text is used up. A malformed record arrives as an error value
  // and reading goes on after it.
  while (auto record = records.next()) {
    if (!*record) {
      out.push_back("error: " + record->error());
      continue;
    }
    std::string shown = "[";
    for (std::size_t i = 0; i < (*record)->size(); ++i) {
      if (i > 0) shown += '|';
      shown += (**record)[i];
    }
    out.push_back(shown + "]");
  }
  return out;
}

TEST(CsvRecords, ReadsRecordsAsUsersToolsWriteThem) {
  struct Case {
    const char* name;
    std::string text;
    char delimiter;
    std::vector<std::string> records;
  };
  // In the trimming case the trailing comma gives an empty last cell, shown as the final "|]".
  const std::vector<Case> cases = {
      {"RaggedRecords", "a,b,c\nd\ne,f\n", ',', {"[a|b|c]", "[d]", "[e|f]"}},
      {"EmptyLinesSkippedAndCrLf", "\r\na;b\r\n\r\n\nc;d", ';', {"[a|b]", "[c|d]"}},
      {"CellsTrimmedOfUnicodeWhiteSpace", " a \t,\u00a0b\u3000,,c ,\n", ',', {"[a|b||c|]"}},
      {"QuotesKeepDelimitersLineEndsAndDoubledQuotes",
       "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\"\n",
       ',',
       {"[a,b|say \"hi\"|two\nlines]"}},
      {"BlanksAroundAQuotedCell", "  \"a\"  ,b\n", ',', {"[a|b]"}},
      {"TabDelimiterIsNoBlank", "\"a\"\t\tb\n", '\t', {"[a||b]"}},
      {"QuoteInsideAnUnquotedCellIsKept", "a\"b,c\n", ',', {"[a\"b|c]"}},
      {"MalformedRecordAloneThenReadingGoesOn",
       "\"bad\"x,1\nok,2\n",
       ',',
       {"error: unexpected character after a closing quote", "[ok|2]"}},
      {"UnclosedQuoteEndsTheText",
       "a,1\n\"b,2\nc,3\n",
       ',',
       {"[a|1]", "error: quoted field not closed"}},
      {"NothingToRead", "\n\r\n", ',', {}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_all(c.text, c.delimiter), c.records) << c.name;
}

TEST(CsvRecords, DelimiterIsJudgedByTheFirstLine) {
  // Only the first line counts: the second line's five semicolons do not outweigh its two commas.
  EXPECT_EQ(sniff_csv_delimiter("a,b,c\nd;e;f;g;h\n"), ',');
  EXPECT_EQ(sniff_csv_delimiter("a;b;c,d\n"), ';');
  EXPECT_EQ(sniff_csv_delimiter("a;b,c\n"), ',');  // a tie goes to the comma
  // Three tabs beat one comma and one semicolon.
  EXPECT_EQ(sniff_csv_delimiter("a\tb\tc\td,e;f\n"), '\t');
  EXPECT_EQ(sniff_csv_delimiter("a\tb,c\n"), ',');
  // A first line with no delimiter, and empty text, both default to the comma.
  EXPECT_EQ(sniff_csv_delimiter("keyword\r\n"), ',');
  EXPECT_EQ(sniff_csv_delimiter(""), ',');
}

}  // namespace
}  // namespace quor_core
