/*
 * Tests the App Store Connect report readers. ReportColumns and ReportRow split a header and a
 * line into named cells, and read_asc_report_fields turns one row into a day, source, territory
 * and count. add_asc_report_rows sums whole engagement and download files into an
 * AnalyticsAccumulator, and read_report_segment unpacks a segment and hands on its lines. The
 * helpers rows_text, cells and segment_lines flatten each result into one string, so every case is
 * checked with a single comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console-apple/report_segment.h"
#include "console-apple/report_table.h"
#include "libs/console-apple/tests/fake_asc.h"

namespace console_apple {
namespace {

using namespace std::chrono;
using testing::gzip;

// Writes each accumulated row as "y-m-d source 'territory' impressions/page_views/downloads", one
// per line, in the order rows() yields them. Month and day go through to_string of an unsigned, so
// they have no leading zeros: 2024-09-01 prints as "2024-9-1". That matches the expected strings
// below.
std::string rows_text(const AnalyticsAccumulator& sums) {
  std::string out;
  for (const AscAnalyticsRow& row : sums.rows()) {
    out += std::to_string(static_cast<int>(row.day.year())) + "-" +
           std::to_string(static_cast<unsigned>(row.day.month())) + "-" +
           std::to_string(static_cast<unsigned>(row.day.day())) + " " +
           std::string(to_text(row.source)) + " '" + row.territory + "' " +
           std::to_string(row.impressions) + "/" + std::to_string(row.page_views) + "/" +
           std::to_string(row.downloads) + "\n";
  }
  return out;
}

// The cells of `line` under `header`, by column name; "-" for none.
std::vector<std::string> cells(std::string_view header, std::string_view line,
                               std::initializer_list<std::string_view> names) {
  // Builds the columns from the header, then reads the line against them. A missing cell becomes
  // "-" so that it stays distinct from a cell that is present but empty.
  const ReportColumns columns(header);
  const ReportRow row(columns, line);
  std::vector<std::string> out;
  for (const std::string_view name : names) {
    const std::string* cell = row.cell(name);
    out.push_back(cell ? *cell : "-");
  }
  return out;
}

// The header starts with two byte marks, and a space pads " Date ". The lookups use lower-case
// names, and "date" still finds its cell, so the marks, the padding and the case of a name do not
// matter. A quoted cell keeps its comma, and a doubled quote inside it reads as one quote.
TEST(AscReportTable, ReadsTabOrCommaFilesWithQuotesAndMarks) {
  const std::string_view header = "\xEF\xBB\xBF\xEF\xBB\xBF Date ,\"Source, Type\",Counts,Counts";
  // The later of two columns of one name counts.
  EXPECT_EQ(cells(header, "2024-09-01,\"App Store \"\"Search\"\"\",1,2",
                  {"date", "source, type", "counts"}),
            (std::vector<std::string>{"2024-09-01", "App Store \"Search\"", "2"}));
  // An empty line yields one empty first cell ("" for date), while the later columns have no cell
  // at all ("-").
  EXPECT_EQ(cells(header, "", {"date", "counts"}), (std::vector<std::string>{"", "-"}));
  // Cells past the header's width are dropped. "e" is a cell value, not a column name, so it finds
  // nothing.
  EXPECT_EQ(cells(header, "2024-09-03,a,b,c,d,e", {"date", "counts", "e"}),
            (std::vector<std::string>{"2024-09-03", "c", "-"}));
  // With a tab-separated header, the comma in " US, Ohio" stays inside the cell, and the cell is
  // trimmed of its surrounding spaces.
  EXPECT_EQ(cells("Date\tTerritory", " 2024-09-01 \t US, Ohio", {"territory"}),
            std::vector<std::string>{"US, Ohio"});
}

TEST(AscReportTable, ReadsDatesCountsSourcesAndTerritoriesOfARow) {
  using Cells = std::vector<std::pair<std::string, std::string>>;
  // "Ü" takes two bytes, so the expected substr(0, 65) holds "Ü" plus 63 'x', which is 64
  // characters. The cut is by characters, not bytes.
  const std::string long_territory = "Ü" + std::string(70, 'x');
  const struct {
    Cells row;
    std::string fields;  // "y-m-d source 'territory' count", or "skipped"
  } kCases[] = {
      {{{"date", "2024-09-01"}, {"counts", "1,234"}}, "2024-9-1 other '' 1234"},
      {{{"date", "03/07/2025"},
        {"counts", "+5"},
        {"source type", "APP STORE SEARCH"},
        {"territory", "US"}},
       "2025-3-7 search 'us' 5"},
      {{{"date", "2024-9-1"},
        {"counts", "0"},
        {"source type", "Web Referrer"},
        {"territory", "USA"}},
       "2024-9-1 web_referrer 'USA' 0"},
      {{{"date", "2024-02-29"},
        {"counts", "1"},
        {"source type", "App Referrer"},
        {"territory", "ü1"}},
       "2024-2-29 app_referrer 'ü1' 1"},
      // A territory is kept to 64 characters, as the stored country is.
      {{{"date", "2024-09-01"}, {"counts", "1"}, {"territory", long_territory}},
       "2024-9-1 other '" + long_territory.substr(0, 65) + "' 1"},
      {{{"date", "2024-09-01"}, {"counts", "1"}, {"source type", "App Store Browse"}},
       "2024-9-1 browse '' 1"},
      {{{"date", "2024-09-01"}, {"counts", "1"}, {"source type", "Institutional Purchase"}},
       "2024-9-1 other '' 1"},
      {{{"date", "2024-09-01"}, {"counts", ""}}, "skipped"},
      {{{"date", "2024-09-01"}, {"counts", "-1"}}, "skipped"},
      {{{"date", "2024-09-01"}, {"counts", "1.5"}}, "skipped"},
      {{{"date", "2024-09-01"}, {"counts", "99999999999999999999"}}, "skipped"},
      {{{"date", "2023-02-29"}, {"counts", "1"}}, "skipped"},
      {{{"date", "01.09.2024"}, {"counts", "1"}}, "skipped"},
      {{{"date", "24-09-01"}, {"counts", "1"}}, "skipped"},
      {{{"counts", "1"}}, "skipped"},
      {{{"date", "2024-09-01"}}, "skipped"},
  };
  // Each case is turned into one tab-separated header and one line, with names and values in the
  // same order, so each value lands under its own column.
  for (const auto& c : kCases) {
    std::string header, line;
    for (const auto& [name, value] : c.row) {
      header += (header.empty() ? "" : "\t") + name;
      line += (line.empty() ? "" : "\t") + value;
    }
    const ReportColumns columns(header);
    // read_asc_report_fields gives nothing for a row it cannot use, and the text then stays
    // "skipped". The cases show "US" lowered to "us" while "USA" and "ü1" are kept as written, and
    // unknown or missing source types becoming "other".
    const auto fields = read_asc_report_fields(ReportRow(columns, line));
    std::string text = "skipped";
    if (fields) {
      text = std::to_string(static_cast<int>(fields->day.year())) + "-" +
             std::to_string(static_cast<unsigned>(fields->day.month())) + "-" +
             std::to_string(static_cast<unsigned>(fields->day.day())) + " " +
             std::string(to_text(fields->source)) + " '" + fields->territory + "' " +
             std::to_string(fields->count);
    }
    EXPECT_EQ(text, c.fields) << line;
  }
}

// Engagement and download files go into one accumulator, keyed by day, source and territory. Both
// "\r\n" and "\n" line ends are read, and a blank line is passed over. The Event or Download Type
// column decides which of the three sums a count adds to.
TEST(AscReportTable, SumsBothKindsOfFileIntoOneRowPerDaySourceAndTerritory) {
  AnalyticsAccumulator sums;
  add_asc_report_rows(sums, ReportKind::Engagement,
                      "Date\tEvent\tSource Type\tTerritory\tCounts\r\n"
                      "2024-09-02\tImpression\tApp Store Search\tUS\t10\r\n"
                      "2024-09-02\tPage view\tApp Store Search\tus\t4\n"
                      "\n"
                      "2024-09-01\tImpression\tApp Store Browse\tDE\t1,000\n"
                      "2024-09-02\tTap\tApp Store Search\tUS\t99\n"
                      "2024-09-02\tImpression\tApp Store Search\tUS\t\n");
  add_asc_report_rows(sums, ReportKind::Downloads,
                      "Date,Download Type,Source Type,Territory,Counts\n"
                      "09/02/2024,First-time download,App Store Search,US,3\n"
                      "2024-09-02,Redownload,App Store Search,US,2\n"
                      "2024-09-02,Restore,App Store Search,US,50\n"
                      "2024-09-02,First-time download,Web referrer,US,1\n");
  add_asc_report_rows(sums, ReportKind::Engagement,
                      "Date\tEvent\tSource Type\tTerritory\tCounts\n"
                      "2024-09-02\tIMPRESSION\tApp Store Search\tUS\t5");
  // Worked sums for 9-2 search 'us'. Impressions are 10 plus the 5 of the third file, giving 15.
  // The page view under "us" merges with "US" to give 4. Downloads are 3 (from the 09/02/2024 row)
  // plus 2, giving 5. The Tap, the Restore and the row with an empty count add nothing. Rows come
  // out with 9-1 before 9-2.
  EXPECT_EQ(rows_text(sums),
            "2024-9-1 browse 'de' 1000/0/0\n"
            "2024-9-2 search 'us' 15/4/5\n"
            "2024-9-2 web_referrer 'us' 0/0/1\n");
  // Three keys do not fill the accumulator built here with no argument.
  EXPECT_FALSE(sums.full());
}

TEST(AscReportTable, LinesPastTheBoundAreNotReadAndTheSumsAreBounded) {
  const std::string header = "Date\tEvent\tTerritory\tCounts";
  const std::string row = "2024-09-01\tImpression\tUS\t1";
  // The row is 26 bytes, so huge holds kMaxReportLineBytes minus 25 tabs. row + huge is then one
  // byte over the bound, and row + huge.substr(1) lands exactly on it.
  const std::string huge(kMaxReportLineBytes - row.size() + 1, '\t');
  AnalyticsAccumulator sums;
  // A row past the bound is passed over; one at the bound is read.
  add_asc_report_rows(sums, ReportKind::Engagement,
                      header + "\n" + row + huge + "\n" + row + huge.substr(1) + "\n" + row);
  // The first row is dropped and the second is read. The last row has no trailing newline and is
  // still read, giving 2 impressions.
  EXPECT_EQ(rows_text(sums), "2024-9-1 other 'us' 2/0/0\n");
  // A header past the bound leaves the file without rows.
  add_asc_report_rows(sums, ReportKind::Engagement, header + huge + "\n" + row + "\n");
  EXPECT_EQ(rows_text(sums), "2024-9-1 other 'us' 2/0/0\n");

  // The accumulator is built with 2 as its argument. US and DE take the two keys, FR is then
  // turned away and full() becomes true. The second US still adds to its existing key, which gives
  // 2. 'de' sorts before 'us'.
  AnalyticsAccumulator bounded(2);
  add_asc_report_rows(bounded, ReportKind::Engagement,
                      header +
                          "\n2024-09-01\tImpression\tUS\t1\n2024-09-01\tImpression\tDE\t1\n"
                          "2024-09-01\tImpression\tFR\t1\n2024-09-01\tImpression\tUS\t1\n");
  EXPECT_TRUE(bounded.full());
  EXPECT_EQ(rows_text(bounded), "2024-9-1 other 'de' 1/0/0\n2024-9-1 other 'us' 2/0/0\n");
}

// The lines a segment hands on, each followed by "|".
std::string segment_lines(std::string_view bytes, std::size_t limit) {
  std::string lines;
  const auto read = read_report_segment(bytes, limit, [&](std::string_view line) {
    lines +=
        std::string(line.size() > 20 ? "<" + std::to_string(line.size()) + " bytes>" : line) + "|";
  });
  return read ? lines : read.error().message();
}

// "a\r\nb" gives "a\r", so lines split only at '\n' and the '\r' is handed on. text is 25 bytes:
// 12 for the header line and 13 for the row. A limit of 24 therefore fails, and two members need
// 50 bytes against a limit of 49. Plain and unpacked bytes that are not valid UTF-8 fail with
// different messages.
TEST(AscReportSegment, UnpacksEveryGzipMemberWithinItsLimitAndReadsPlainUtf8) {
  const std::string text = "Date\tCounts\n2024-09-01\t5\n";
  const std::string padding(8, '\0');
  const struct {
    std::string bytes;
    std::size_t limit;
    std::string result;
  } kCases[] = {
      {text, 10, "Date\tCounts|2024-09-01\t5|"},
      {"a\r\nb", 10, "a\r|b|"},
      {"", 10, ""},
      {gzip(text), text.size(), "Date\tCounts|2024-09-01\t5|"},
      // Every member of the file, as gzip itself reads them, and the lines
      // that run across members; zero bytes after the last are padding.
      {gzip("Date\tCo") + gzip("unts\n2024-09-01\t5\n") + gzip("2024-09-02\t6") + padding, 1000,
       "Date\tCounts|2024-09-01\t5|2024-09-02\t6|"},
      {gzip(text) + "junk", 1000,
       "unexpected App Store Connect response: cannot unpack report segment: incorrect header "
       "check"},
      {gzip(text), text.size() - 1,
       "unexpected App Store Connect response: cannot unpack report segment: more than 24 bytes "
       "unpacked"},
      {gzip(text) + gzip(text), text.size() * 2 - 1,
       "unexpected App Store Connect response: cannot unpack report segment: more than 49 bytes "
       "unpacked"},
      {gzip(std::string(200'000, 'x')), 100'000,
       "unexpected App Store Connect response: cannot unpack report segment: more than 100000 "
       "bytes unpacked"},
      // A line past the bound is handed on cut to one byte more.
      {gzip(std::string(200'000, 'x') + "\nend"), 1'000'000,
       "<" + std::to_string(kMaxReportLineBytes + 1) + " bytes>|end|"},
      {gzip(text).substr(0, 20), 1000,
       "unexpected App Store Connect response: cannot unpack report segment: gzip data ends "
       "early"},
      {"\x1f\x8b not gzip", 1000,
       "unexpected App Store Connect response: cannot unpack report segment: unknown "
       "compression method"},
      {gzip("caf\xE9"), 1000,
       "unexpected App Store Connect response: cannot unpack report segment: stream did not "
       "contain valid UTF-8"},
      {"caf\xE9", 1000, "unexpected App Store Connect response: report segment is not UTF-8"},
  };
  // Each case prints its expected result on failure, since the bytes may be binary.
  for (const auto& c : kCases) {
    EXPECT_EQ(segment_lines(c.bytes, c.limit), c.result) << c.result;
  }
}

}  // namespace
}  // namespace console_apple
