#pragma once

// App Store Connect analytics report files (tab- or comma-separated text)
// and their rows summed per day, traffic source and territory. A file is
// read one line at a time and each row folded into the sums at once, so
// what a file holds in memory is its current line, whatever its size.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace console_apple {

enum class AnalyticsSourceId { Search, Browse, WebReferrer, AppReferrer, Other };

// "search", "browse", "web_referrer", "app_referrer", "other".
std::string_view to_text(AnalyticsSourceId source);

// A line longer than this is no line of a real report: it is passed over
// unsplit (a header that long leaves the file without rows).
inline constexpr std::size_t kMaxReportLineBytes = 64 * 1024;

// A territory is kept to this many characters, as the stored country is.
inline constexpr std::size_t kMaxTerritoryChars = 64;

// The columns a report file's first line names: the delimiter is a tab
// when the line holds one, else a comma; byte-order marks before it are
// dropped; names are trimmed and in ASCII lower case; when two columns
// share a name the later one counts.
class ReportColumns {
 public:
  explicit ReportColumns(std::string_view header);
  char delimiter() const { return delimiter_; }
  std::optional<std::size_t> find(std::string_view name) const;

 private:
  char delimiter_;
  std::map<std::string, std::size_t, std::less<>> positions_;
};

// One line of a report split into cells at the delimiter outside double
// quotes (two quotes inside give one), each trimmed; a column's cell is
// there when both the row and the header have it.
class ReportRow {
 public:
  ReportRow(const ReportColumns& columns, std::string_view line);
  const std::string* cell(std::string_view column) const;

 private:
  const ReportColumns& columns_;
  std::vector<std::string> cells_;
};

// A date written "%Y-%m-%d", else "%m/%d/%Y" (numbers of one or two digits
// for month and day, four for the year), after trimming; none otherwise.
std::optional<std::chrono::year_month_day> read_report_date(std::string_view text);

struct ReportFields {
  std::chrono::year_month_day day;
  AnalyticsSourceId source = AnalyticsSourceId::Other;
  // Two letters lower-cased; else as written, cut to kMaxTerritoryChars
  // characters; empty without the column.
  std::string territory;
  std::uint64_t count = 0;
};

// The "date" (required), "source type", "territory" and "counts" (required;
// "," thousands separators removed) of a row; none when a required one does
// not read.
std::optional<ReportFields> read_asc_report_fields(const ReportRow& row);

// One day of one traffic source in one territory.
struct AscAnalyticsRow {
  std::string territory;
  std::uint64_t impressions = 0;
  std::uint64_t page_views = 0;
  std::uint64_t downloads = 0;
  std::chrono::year_month_day day;
  AnalyticsSourceId source = AnalyticsSourceId::Other;

  friend bool operator==(const AscAnalyticsRow&, const AscAnalyticsRow&) = default;
};

// Far more (day, source, territory) sums than 180 days of every territory
// give; reports that would make more are refused rather than held.
inline constexpr std::size_t kMaxAnalyticsSums = 400'000;

// Rows summed by (day, source, territory) across every file of one fetch,
// at most `max_sums` of them.
class AnalyticsAccumulator {
 public:
  explicit AnalyticsAccumulator(std::size_t max_sums = kMaxAnalyticsSums) : max_sums_(max_sums) {}
  // The sum of the fields' key; none once the bound is reached and the key
  // is new (full() then tells).
  AscAnalyticsRow* row(const ReportFields& fields);
  bool full() const { return full_; }
  // In order of day, then source (in declaration order), then territory
  // (bytes).
  std::vector<AscAnalyticsRow> rows() const;

 private:
  using Key = std::tuple<std::chrono::year_month_day, AnalyticsSourceId, std::string>;
  std::size_t max_sums_;
  std::map<Key, AscAnalyticsRow> rows_;
  bool full_ = false;
};

// What a report file counts: discovery and engagement ("event" impression
// adds to impressions, page view to page views) or downloads ("download
// type" first-time download or redownload adds to downloads); in any ASCII
// case; other rows are left out.
enum class ReportKind { Engagement, Downloads };

// Folds one report file into the sums line by line: the first line given
// is the header. Lines come without their "\n"; a "\r" before it is
// dropped here.
class ReportFold {
 public:
  ReportFold(AnalyticsAccumulator& sums, ReportKind kind) : sums_(sums), kind_(kind) {}
  void add_line(std::string_view line);

 private:
  AnalyticsAccumulator& sums_;
  ReportKind kind_;
  std::optional<ReportColumns> columns_;
};

// A whole file's text through a ReportFold.
void add_asc_report_rows(AnalyticsAccumulator& sums, ReportKind kind, std::string_view text);

}  // namespace console_apple
