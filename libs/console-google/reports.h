#pragma once

// The Play Console reports: the bucket the user connects, the monthly
// store-performance file of an app, its download from Cloud Storage, and
// its rows.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "console-google/client.h"
#include "console-google/error.h"

namespace console_google {

// A larger report file fails rather than being held in memory.
inline constexpr std::size_t kMaxReportBytes = std::size_t{32} << 20;

struct StorePerformanceRow {
  std::string country;  // two ASCII lower-case letters, or "" when the row names none
  std::uint64_t visitors = 0;
  std::uint64_t acquisitions = 0;
  std::chrono::year_month_day day;

  friend bool operator==(const StorePerformanceRow&, const StorePerformanceRow&) = default;
};

// The bucket of a pasted name or gs:// URI: trimmed, every leading "gs://"
// and trailing "/" removed, the part before any further "/"; none unless it
// is 14 to 53 bytes of "pubsite_prod_" then ASCII letters, digits and "_".
std::optional<std::string> parse_reports_bucket(std::string_view text);

// "stats/store_performance/store_performance_{package}_{YYYY}{MM}_country.csv";
// a package check_play_package_name refuses fails with InvalidInput.
std::expected<std::string, GoogleConsoleError> store_performance_object(std::string_view package,
                                                                        int year, unsigned month);

// {storage base}/storage/v1/b/{bucket}/o/{object}?alt=media, each name one
// percent-encoded path segment ("/" as %2F).
std::expected<std::string, GoogleConsoleError> build_storage_object_url(
    const PlayReportsClient& client, std::string_view bucket, std::string_view object);

// The object's bytes with the client's token, or none when it does not
// exist (404). A first 401 empties the token cache and tries once more. A
// body above kMaxReportBytes fails with UnexpectedResponse "report file is
// too large"; `stop` and other transport failures with Network; other
// failed answers as map_play_error_response makes them.
std::expected<std::optional<std::string>, GoogleConsoleError> download_play_report(
    const PlayReportsClient& client, std::string_view bucket, std::string_view object,
    std::stop_token stop = {});

// UTF-16 (little- or big-endian by its byte-order mark) or UTF-8 (leading
// byte-order marks dropped) as UTF-8 text.
std::expected<std::string, GoogleConsoleError> decode_report_text(std::string_view bytes);

// A line longer than this is no line of a real report: it is passed over
// unsplit (a header that long leaves the file without rows).
inline constexpr std::size_t kMaxReportLineBytes = 64 * 1024;

// The rows of a store-performance CSV whose day lies from `first` to
// `last` (a month's file holds that month; rows of other days would be
// added to other months' counts at every refresh), summed per day and
// country, in order of day, then country. Read one line at a time: what it
// holds is the sums, at most one per day and country. Never fails: a file
// without date, visitors and acquisitions columns gives no rows, a row
// without a date is skipped, a count that is no number counts 0.
std::vector<StorePerformanceRow> parse_store_performance_csv(std::string_view text,
                                                             std::chrono::year_month_day first,
                                                             std::chrono::year_month_day last);

}  // namespace console_google
