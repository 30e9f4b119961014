/*
 * Tests the Play reports path: finding a bucket name in pasted text, naming the monthly
 * store-performance object and its download URL, downloading with a bearer token and one retry
 * after 401, the size limit, and decoding UTF-16 or UTF-8 text. It also tests reading the CSV into
 * rows summed per day and country within the month. utf16() encodes test text as UTF-16 bytes with
 * or without a byte-order mark.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console-google/reports.h"
#include "libs/console-google/tests/fake_google.h"

namespace console_google {
namespace {

using namespace std::chrono_literals;
using testing::FakeGoogle;
using testing::grant;

constexpr std::string_view kBucket = "pubsite_prod_rev_01234567890987654321";
// The month is written as year plus two-digit month: March 2025 gives "202503".
constexpr std::string_view kObject =
    "stats/store_performance/store_performance_com.example.app_202503_country.csv";
// As the fake server hands it over: percent-decoded.
const std::string kObjectPath =
    "/storage/v1/b/pubsite_prod_rev_01234567890987654321/o/" + std::string(kObject);

std::string download_text(
    const std::expected<std::optional<std::string>, GoogleConsoleError>& report) {
  if (!report) return report.error().message();
  return report->has_value() ? **report : "<none>";
}

TEST(PlayReports, ReadsTheBucketOfAPastedNameOrUri) {
  const struct {
    std::string text;
    std::optional<std::string> bucket;
  } kCases[] = {
      {" gs://pubsite_prod_rev_0123/stats/x \n", "pubsite_prod_rev_0123"},
      {"gs://gs://pubsite_prod_rev_0123//", "pubsite_prod_rev_0123"},
      {"pubsite_prod_A", "pubsite_prod_A"},
      {"pubsite_prod_", std::nullopt},
      {"pubsite_prod_" + std::string(41, 'a'), std::nullopt},  // 54 bytes
      {"pubsite_prod_" + std::string(40, 'a'), "pubsite_prod_" + std::string(40, 'a')},
      {"pubsite_prod_rev-1", std::nullopt},
      {"pubsite_prod_rev.1", std::nullopt},
      {"PUBSITE_PROD_rev_1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(parse_reports_bucket(c.text), c.bucket) << c.text;
  }
}

TEST(PlayReports, NamesTheMonthlyObjectAndItsDownloadAddress) {
  EXPECT_EQ(store_performance_object("com.example.app", 2025, 3).value(),
            "stats/store_performance/store_performance_com.example.app_202503_country.csv");
  EXPECT_EQ(store_performance_object("com..app", 2025, 3).error().message(),
            "invalid input: invalid package name 'com..app'");
  FakeGoogle fake;
  // Every "/", space and "%" in the object name is percent-encoded, and alt=media asks for the
  // contents. A client built without a config targets storage.googleapis.com.
  EXPECT_EQ(
      build_storage_object_url(*fake.reports_client(), "pubsite_prod_rev_1", "a/b c%d").value(),
      fake.server.url("/storage/v1/b/pubsite_prod_rev_1/o/a%2Fb%20c%25d?alt=media"));
  EXPECT_EQ(
      build_storage_object_url(*PlayReportsClient::create(fake.key()).value(), "pubsite_prod_rev_1",
                               "stats/x.csv")
          .value(),
      "https://storage.googleapis.com/storage/v1/b/pubsite_prod_rev_1/o/stats%2Fx.csv?alt=media");
}

// A 401 triggers one new token exchange and one retry, and a second 401 is an error. 404 means no
// report, and 403 carries the forbidden hint. The token route hands out "one" and then "two".
// Indexes 1 and 3 are the two downloads, each following its own token request.
TEST(PlayReports, DownloadsWithTheTokenAndRetriesOnceAfterA401) {
  const struct {
    std::vector<fakes::Reply> replies;
    std::string result;
    std::size_t sent;
  } kCases[] = {
      {{{200, "date,x"}}, "date,x", 1},
      {{{404}}, "<none>", 1},
      {{{401}, {200, "second"}}, "second", 2},
      {{{401}, {401}}, "Google Play rejected the access token (401)", 2},
      {{{403, R"({"error":{"message":"no"}})"}},
       "Google Play denied access (403): no. " + std::string(kPlayForbiddenHint),
       1},
  };
  for (const auto& c : kCases) {
    FakeGoogle fake;
    fake.server.on("POST", "/token", {grant("one"), grant("two")});
    fake.server.on("GET", kObjectPath, c.replies);
    EXPECT_EQ(download_text(download_play_report(*fake.reports_client(), kBucket, kObject)),
              c.result);
    ASSERT_EQ(fake.api_sent().size(), c.sent) << c.result;
    EXPECT_EQ(fake.api_sent()[0].target, kObjectPath + "?alt=media");
    EXPECT_EQ(fake.bearer(1), "one");
    if (c.sent == 2) {
      EXPECT_EQ(fake.bearer(3), "two");  // after a second exchange
    }
  }
  FakeGoogle fake;
  // A bucket that is not a Play reports bucket fails before any request, including the token
  // exchange.
  EXPECT_EQ(download_text(download_play_report(*fake.reports_client(), "gs://elsewhere", kObject)),
            "invalid input: not a Play Console reports bucket");
  EXPECT_TRUE(fake.sent().empty());
}

// Exactly kMaxReportBytes is accepted and one byte more is refused. The second call on the same
// client receives the second scripted reply.
TEST(PlayReports, RefusesAReportAbove32MiB) {
  FakeGoogle fake;
  fake.server.on("GET", kObjectPath,
                 {{200, std::string(kMaxReportBytes, 'x'), {{"Content-Type", "text/csv"}}},
                  {200, std::string(kMaxReportBytes + 1, 'x'), {{"Content-Type", "text/csv"}}}});
  const auto client = fake.reports_client();
  const auto largest = download_play_report(*client, kBucket, kObject);
  ASSERT_TRUE(largest && *largest);
  EXPECT_EQ((*largest)->size(), kMaxReportBytes);
  EXPECT_EQ(download_text(download_play_report(*client, kBucket, kObject)),
            "unexpected Google Play response: report file is too large");
}

// Each code unit is written as two bytes in the chosen order. Characters outside the BMP already
// arrive as surrogate pairs in the u16 string.
std::string utf16(std::u16string_view text, bool little_endian, bool mark = true) {
  std::string out;
  if (mark) out = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t u : text) {
    const char low = static_cast<char>(u & 0xFF);
    const char high = static_cast<char>(u >> 8);
    out += little_endian ? low : high;
    out += little_endian ? high : low;
  }
  return out;
}

// The mark chooses the byte order, and a lone high or low surrogate is invalid. A repeated UTF-8
// mark is stripped both times, and empty input gives empty text. Unmarked UTF-16 is tried as
// UTF-8, where the lone low byte of "é" fails.
TEST(PlayReports, DecodesUtf16AndUtf8Reports) {
  const struct {
    std::string bytes;
    std::string text;
  } kCases[] = {
      {utf16(u"Date,Pays\u00e9 \U0001F600", true), "Date,Pays\u00e9 \U0001F600"},
      {utf16(u"Date,x", false), "Date,x"},
      {utf16(u"Date", true) + "\x41", "Date"},  // an odd last byte is ignored
      {utf16(u"\xD800x", true), "unexpected Google Play response: report is not valid UTF-16"},
      {utf16(u"x\xDC00", false), "unexpected Google Play response: report is not valid UTF-16"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "Date",
       "Date"},
      {"", ""},
      {"Date\xFF", "unexpected Google Play response: report is not UTF-8"},
      // Without a mark UTF-16 is no UTF-8 at all.
      {utf16(u"D\u00e9", true, false), "unexpected Google Play response: report is not UTF-8"},
  };
  for (const auto& c : kCases) {
    const auto text = decode_report_text(c.bytes);
    EXPECT_EQ(text ? *text : text.error().message(), c.text);
  }
}

// The header is the first row with a cell equal to "date", matched case-insensitively, and columns
// are found by name regardless of case. Numbers drop thousands separators and spaces ("1,200" and
// "12 345"). Halves round up (7.5 gives 8, 2.5 gives 3), while negatives and non-numbers become 0
// and 1e30 saturates. Countries are lowercased, and a name that is not a code becomes "". Rows
// with a non-ISO date, an empty date or a missing column are dropped.
TEST(PlayReports, ReadsTheStorePerformanceRows) {
  const std::string csv =
      "\r\n"
      "Country / Region, Store listing ACQUISITIONS: All,Notes,DATE,Store Listing Visitors,"
      "Package\r\n"
      "US,\"1,200\",\"a, b\",2025-03-01,\"12 345\",com.example.app\r\n"
      "   \n"
      "de,7.5,,2025-03-02,-4,x\n"
      "Germany,x,,2025-03-03,2.5,x\n"
      ",1e3,,2025-03-04,1e30,x\n"
      "us,1,,03/05/2025,1,x\n"
      "us,1,,,1,x\n"
      "us,1,,2025-03-06\n"
      "us,+3,,2025-03-07,0,x\r\r\n";
  using std::chrono::March;
  const auto first = 2025y / March / 1;
  const auto last = 2025y / March / 31;
  const std::vector<StorePerformanceRow> expected = {
      {"us", 12345, 1200, 2025y / March / 1}, {"de", 0, 8, 2025y / March / 2},
      {"", 3, 0, 2025y / March / 3},          {"", 18446744073709551615u, 1000, 2025y / March / 4},
      {"us", 0, 3, 2025y / March / 7},
  };
  EXPECT_EQ(parse_store_performance_csv(csv, first, last), expected);
  // Raw bytes holding only a UTF-16 mark, not decoded, yield no rows.
  EXPECT_EQ(parse_store_performance_csv(utf16(u"", true), first, last),
            std::vector<StorePerformanceRow>{});
  // The same file in UTF-16, with and without its mark dropped by decoding.
  std::u16string wide;
  // The CSV is ASCII, so widening each byte gives the same text as UTF-16.
  for (const char c : csv) wide += static_cast<char16_t>(c);
  EXPECT_EQ(parse_store_performance_csv(decode_report_text(utf16(wide, true)).value(), first, last),
            expected);
  EXPECT_EQ(
      parse_store_performance_csv(decode_report_text("\xEF\xBB\xBF" + csv).value(), first, last),
      expected);
  // Without a cell equal to "date" there are no rows.
  EXPECT_TRUE(
      parse_store_performance_csv("Dates,visitors,acquisitions\n2025-03-01,1,1\n", first, last)
          .empty());
  EXPECT_TRUE(parse_store_performance_csv("", first, last).empty());
}

// Rows with the same date and country (after lowercasing) are summed, and visitors saturate at the
// 64-bit maximum instead of wrapping: 1 + 10 + max stays max. Acquisitions give 2 + 20 = 22. Days
// outside first..last are dropped, and the result comes out ordered by date.
TEST(PlayReports, RowsAreSummedPerDayAndCountryWithinTheMonthOnly) {
  using std::chrono::March;
  const std::string header = "Date,Country,Store listing visitors,Store listing acquisitions\n";
  const std::string csv = header +
                          "2025-03-02,US,1,2\n"
                          "2025-03-01,DE,5,5\n"
                          "2025-03-02,us,10,20\n"
                          "2025-02-28,US,100,100\n"  // another month's day
                          "2025-04-01,US,100,100\n"
                          "2025-03-02,US,18446744073709551615,0\n";
  EXPECT_EQ(
      parse_store_performance_csv(csv, 2025y / March / 1, 2025y / March / 31),
      (std::vector<StorePerformanceRow>{{"de", 5, 5, 2025y / March / 1},
                                        {"us", 18446744073709551615u, 22, 2025y / March / 2}}));
  // 32 MiB of separators is one line past the bound, passed over unsplit;
  // a header that long leaves no rows.
  const std::string commas(std::size_t{32} << 20, ',');
  EXPECT_EQ(parse_store_performance_csv(header + commas + "\n2025-03-05,FR,1,1\n",
                                        2025y / March / 1, 2025y / March / 31),
            (std::vector<StorePerformanceRow>{{"fr", 1, 1, 2025y / March / 5}}));
  EXPECT_TRUE(parse_store_performance_csv(commas + "\n2025-03-05,FR,1,1\n", 2025y / March / 1,
                                          2025y / March / 31)
                  .empty());
}

}  // namespace
}  // namespace console_google
