#pragma once

// App Store Connect analytics report files (tab- or comma-separated text)
// and their rows summed per day, traffic source and territory.
#include <chrono>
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

// One line of a report: column name (trimmed, ASCII lower case) to cell
// (trimmed). When two columns share a name the later one's cell wins.
using ReportRow = std::map<std::string, std::string>;

// The first line names the columns, the delimiter is a tab when it holds
// one, else a comma; byte-order marks before it are dropped. Cells split at
// the delimiter outside double quotes (two quotes inside give one); a row
// maps as many cells as both it and the header have. "\r\n" ends a line as
// "\n" does; no text gives no rows.
std::vector<ReportRow> read_asc_report_table(std::string_view text);

// A date written "%Y-%m-%d", else "%m/%d/%Y" (numbers of one or two digits
// for month and day, four for the year), after trimming; none otherwise.
std::optional<std::chrono::year_month_day> read_report_date(std::string_view text);

struct ReportFields {
  std::chrono::year_month_day day;
  AnalyticsSourceId source = AnalyticsSourceId::Other;
  std::string territory;  // two letters lower-cased; else as written; empty without the column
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

// Rows summed by (day, source, territory) across every file of one fetch.
class AnalyticsAccumulator {
 public:
  AscAnalyticsRow& row(const ReportFields& fields);
  // In order of day, then source (in declaration order), then territory
  // (bytes).
  std::vector<AscAnalyticsRow> rows() const;

 private:
  using Key = std::tuple<std::chrono::year_month_day, AnalyticsSourceId, std::string>;
  std::map<Key, AscAnalyticsRow> rows_;
};

// A discovery-and-engagement file: "event" impression adds to impressions,
// page view to page views (any ASCII case); other rows are left out.
void add_asc_engagement_rows(AnalyticsAccumulator& sums, std::string_view text);

// A downloads file: "download type" first-time download or redownload adds
// to downloads (any ASCII case); other rows are left out.
void add_asc_download_rows(AnalyticsAccumulator& sums, std::string_view text);

}  // namespace console_apple
