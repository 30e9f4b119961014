#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console-apple/report_segment.h"
#include "console-apple/report_table.h"
#include "libs/console-apple/tests/fake_asc.h"

namespace console_apple {
namespace {

using namespace std::chrono;
using testing::gzip;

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

TEST(AscReportTable, ReadsTabOrCommaFilesWithQuotesMarksAndLineEnds) {
  const auto rows = read_asc_report_table(
      "\xEF\xBB\xBF\xEF\xBB\xBF Date ,\"Source, Type\",Counts,Counts\r\n"
      "2024-09-01,\"App Store \"\"Search\"\"\",1,2\r\n"
      "\n"
      "2024-09-02,x\n"
      "2024-09-03,a,b,c,d,e");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (ReportRow{{"date", "2024-09-01"},
                                {"source, type", "App Store \"Search\""},
                                {"counts", "2"}}));  // the later of two columns wins
  EXPECT_EQ(rows[1], (ReportRow{{"date", ""}}));
  EXPECT_EQ(rows[2], (ReportRow{{"date", "2024-09-02"}, {"source, type", "x"}}));
  EXPECT_EQ(rows[3].size(), 3u);

  const auto tabs = read_asc_report_table("Date\tTerritory\n 2024-09-01 \t US, Ohio\n");
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0].at("territory"), "US, Ohio");
  EXPECT_TRUE(read_asc_report_table("").empty());
  EXPECT_TRUE(read_asc_report_table("Date,Counts\n").empty());
}

TEST(AscReportTable, ReadsDatesCountsSourcesAndTerritoriesOfARow) {
  const struct {
    ReportRow row;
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
  for (const auto& c : kCases) {
    const auto fields = read_asc_report_fields(c.row);
    std::string text = "skipped";
    if (fields) {
      text = std::to_string(static_cast<int>(fields->day.year())) + "-" +
             std::to_string(static_cast<unsigned>(fields->day.month())) + "-" +
             std::to_string(static_cast<unsigned>(fields->day.day())) + " " +
             std::string(to_text(fields->source)) + " '" + fields->territory + "' " +
             std::to_string(fields->count);
    }
    EXPECT_EQ(text, c.fields) << ::testing::PrintToString(c.row);
  }
}

TEST(AscReportTable, SumsBothKindsOfFileIntoOneRowPerDaySourceAndTerritory) {
  AnalyticsAccumulator sums;
  add_asc_engagement_rows(sums,
                          "Date\tEvent\tSource Type\tTerritory\tCounts\n"
                          "2024-09-02\tImpression\tApp Store Search\tUS\t10\n"
                          "2024-09-02\tPage view\tApp Store Search\tus\t4\n"
                          "2024-09-01\tImpression\tApp Store Browse\tDE\t1,000\n"
                          "2024-09-02\tTap\tApp Store Search\tUS\t99\n"
                          "2024-09-02\tImpression\tApp Store Search\tUS\t\n");
  add_asc_download_rows(sums,
                        "Date,Download Type,Source Type,Territory,Counts\n"
                        "09/02/2024,First-time download,App Store Search,US,3\n"
                        "2024-09-02,Redownload,App Store Search,US,2\n"
                        "2024-09-02,Restore,App Store Search,US,50\n"
                        "2024-09-02,First-time download,Web referrer,US,1\n");
  add_asc_engagement_rows(sums,
                          "Date\tEvent\tSource Type\tTerritory\tCounts\n"
                          "2024-09-02\tIMPRESSION\tApp Store Search\tUS\t5\n");
  EXPECT_EQ(rows_text(sums),
            "2024-9-1 browse 'de' 1000/0/0\n"
            "2024-9-2 search 'us' 15/4/5\n"
            "2024-9-2 web_referrer 'us' 0/0/1\n");
}

TEST(AscReportSegment, UnpacksGzipWithinItsLimitAndReadsPlainUtf8) {
  const std::string text = "Date\tCounts\n2024-09-01\t5\n";
  const struct {
    std::string bytes;
    std::size_t limit;
    std::string result;
  } kCases[] = {
      {text, 10, text},
      {"", 10, ""},
      {gzip(text), text.size(), text},
      {gzip(text), text.size() - 1,
       "unexpected App Store Connect response: cannot unpack report segment: more than 24 bytes "
       "unpacked"},
      {gzip(std::string(200'000, 'x')), 100'000,
       "unexpected App Store Connect response: cannot unpack report segment: more than 100000 "
       "bytes unpacked"},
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
  for (const auto& c : kCases) {
    const auto unpacked = unpack_report_segment(c.bytes, c.limit);
    EXPECT_EQ(unpacked ? *unpacked : unpacked.error().message(), c.result) << c.result;
  }
}

}  // namespace
}  // namespace console_apple
