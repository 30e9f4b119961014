/*
 * Turns a pasted bucket name and an app's month into a Cloud Storage media URL, downloads that
 * object with the Play bearer token, decodes its UTF-16 or UTF-8 bytes to text, and sums its CSV
 * rows per day and country. The usual path is parse_reports_bucket, then store_performance_object
 * and build_storage_object_url (which ends in build_api_url's origin check), then
 * download_play_report, decode_report_text and parse_store_performance_csv. The functions share no
 * state; only the client is passed along. The helpers in the anonymous namespace serve URL
 * encoding, UTF-16 decoding and count parsing.
 */
#include "console-google/reports.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>

#include "console-google/edits.h"
#include "console-google/request.h"
#include "netkit/http_config.h"
#include "netkit/retry_after.h"
#include "netkit/url.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/csv_line.h"
#include "quor-core/text/utf8.h"
#include "quor-core/time.h"
#include "quor-core/try.h"

namespace console_google {
namespace {

// The prefix is 13 bytes, so the 14-byte minimum requires at least one character after it.
constexpr std::string_view kBucketPrefix = "pubsite_prod_";
constexpr std::size_t kMinBucketBytes = 14;
constexpr std::size_t kMaxBucketBytes = 53;
// The UTF-8 byte-order mark. It is stripped only after the whole text has been validated.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// The client refuses larger bodies itself (a Body-stage transport error).
static_assert(kMaxReportBytes == netkit::kMaxReplyBytes);

// The WHATWG path-segment percent-encode set, with "\" as http(s) adds it.
bool keeps_in_segment(unsigned char c) {
  // Controls, space, DEL and every non-ASCII byte are encoded, so each byte of a multi-byte UTF-8
  // character becomes its own %XX.
  if (c <= 0x20 || c >= 0x7F) return false;
  switch (c) {
    case '"':
    case '#':
    case '<':
    case '>':
    case '?':
    case '`':
    case '{':
    case '}':
    // "/" and "%" are encoded so that a bucket or object name stays one segment and a literal "%"
    // is never read as an escape. For example "stats/a.csv" becomes "stats%2Fa.csv".
    case '/':
    case '%':
    case '\\':
      return false;
    default:
      return true;
  }
}

std::string encode_segment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (keeps_in_segment(byte)) {
      out += c;
    } else {
      // High nibble, then low nibble: a space (0x20) becomes "%20" and byte 0xC3 becomes "%C3".
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// Unpaired surrogates never get here, because decode_utf16 rejects them; a paired one arrives
// already combined, at most 0x10FFFF.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::optional<std::string> decode_utf16(std::string_view bytes, bool little_endian) {
  const auto unit = [&](std::size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    // The order of the two bytes follows the byte-order mark: with little-endian, bytes 0x41 0x00
    // form unit 0x0041.
    return static_cast<char16_t>(little_endian ? (b << 8) | a : (a << 8) | b);
  };
  const std::size_t units = bytes.size() / 2;  // an odd last byte is ignored
  std::string out;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unit(i);
    // A high surrogate needs a low one right after it. For example D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600, which is written as four UTF-8 bytes.
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 == units) return std::nullopt;
      const char16_t low = unit(i + 1);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      // A lone low surrogate makes the whole decode fail, not just that character.
      return std::nullopt;
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

std::vector<std::string> report_cells(std::string_view line) {
  std::vector<std::string> cells = quor_core::split_csv_line(line, ',');
  // Trimming lets " Visitors" match as a header and " 12" parse as a count.
  for (std::string& cell : cells) cell = std::string(quor_core::utf8::trim_white_space(cell));
  return cells;
}

// A count as the file writes it: thousands separators and inner spaces
// dropped, a decimal number rounded half away from zero, negatives as 0,
// capped at the largest count; anything else 0.
std::uint64_t parse_report_count(std::string_view cell) {
  // Commas and spaces are dropped, so "1,234.5" becomes 1234.5, which std::round takes to 1235.
  std::string digits;
  for (const char c : cell) {
    if (c != ',' && c != ' ') digits += c;
  }
  std::string_view number = digits;
  // std::from_chars does not accept a leading '+', so one is removed here. A following '-' still
  // parses and then counts as 0.
  if (number.starts_with('+')) number.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Zero, negatives, NaN, trailing text and an empty cell all end here as 0.
  if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
      std::isnan(value) || value <= 0) {
    return 0;
  }
  // 2^64 - 1 is not representable as a double. Comparing with >= therefore catches every value
  // whose cast to uint64_t would overflow.
  constexpr double kCap = 18446744073709551615.0;  // rounds to 2^64
  const double rounded = std::round(value);
  if (rounded >= kCap) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(rounded);
}

void add_saturating(std::uint64_t& sum, std::uint64_t count) {
  // The test is written as count > max - sum so that the check itself cannot overflow; a full sum
  // stays at the maximum.
  sum = count > std::numeric_limits<std::uint64_t>::max() - sum
            ? std::numeric_limits<std::uint64_t>::max()
            : sum + count;
}

// The first cell, from the left, that `qualifies`.
template <typename Qualifies>
std::optional<std::size_t> find_column(const std::vector<std::string>& header,
                                       Qualifies&& qualifies) {
  // The leftmost match wins, so when header names repeat, the first column is used.
  const auto found = std::ranges::find_if(header, qualifies);
  if (found == header.end()) return std::nullopt;
  return static_cast<std::size_t>(found - header.begin());
}

}  // namespace

std::optional<std::string> parse_reports_bucket(std::string_view text) {
  std::string_view name = quor_core::utf8::trim_white_space(text);
  while (name.starts_with("gs://")) name.remove_prefix(5);
  while (name.ends_with('/')) name.remove_suffix(1);
  // With no further "/", find gives npos and substr keeps the whole name.
  name = name.substr(0, name.find('/'));
  if (name.size() < kMinBucketBytes || name.size() > kMaxBucketBytes ||
      !name.starts_with(kBucketPrefix) ||
      !std::ranges::all_of(name.substr(kBucketPrefix.size()),
                           [](char c) { return quor_core::is_ascii_alnum(c) || c == '_'; })) {
    return std::nullopt;
  }
  return std::string(name);
}

std::expected<std::string, GoogleConsoleError> store_performance_object(std::string_view package,
                                                                        int year, unsigned month) {
  // The package goes into the object name unescaped, so it is checked first.
  if (!check_play_package_name(package)) {
    return std::unexpected(
        GoogleConsoleError::InvalidInput{"invalid package name '" + std::string(package) + "'"});
  }
  char period[16];
  // For example year 2024 and month 3 give "202403".
  std::snprintf(period, sizeof period, "%04d%02u", year, month);
  return "stats/store_performance/store_performance_" + std::string(package) + "_" + period +
         "_country.csv";
}

std::expected<std::string, GoogleConsoleError> build_storage_object_url(
    const PlayReportsClient& client, std::string_view bucket, std::string_view object) {
  const netkit::Url& base = client.base();
  std::string path = base.path;
  // Only a trailing "/" is dropped (root "/" is kept), so each segment below is joined with
  // exactly one "/" after any path prefix of the base.
  if (path != "/" && path.ends_with('/')) path.pop_back();
  for (const std::string_view segment :
       {std::string_view("storage"), std::string_view("v1"), std::string_view("b"), bucket,
        std::string_view("o"), object}) {
    // A bare "." or ".." segment is left out altogether rather than encoded, so it never appears
    // in the path.
    if (segment == "." || segment == "..") continue;
    if (!path.ends_with('/')) path += '/';
    path += encode_segment(segment);
  }
  std::string url = base.scheme + "://" + base.host;
  if (base.port) url += ":" + std::to_string(*base.port);
  url += path;
  // alt=media asks Cloud Storage for the object's contents rather than its metadata.
  auto with_query = netkit::append_query(url, {{"alt", "media"}});
  if (!with_query) return std::unexpected(GoogleConsoleError::InvalidInput{"bad storage base"});
  // build_api_url confirms that the URL has the client base's origin before any token is attached.
  return build_api_url(client, *with_query, {});
}

std::expected<std::optional<std::string>, GoogleConsoleError> download_play_report(
    const PlayReportsClient& client, std::string_view bucket_text, std::string_view object,
    std::stop_token stop) {
  const std::optional<std::string> bucket = parse_reports_bucket(bucket_text);
  if (!bucket) {
    return std::unexpected(GoogleConsoleError::InvalidInput{"not a Play Console reports bucket"});
  }
  netkit::HttpRequest request(TRY(build_storage_object_url(client, *bucket, object)));
  auth::Bearer<GoogleConsoleError> bearer = play_bearer(client);
  bearer.transport_failure = [](const netkit::HttpError& error) -> GoogleConsoleError {
    // A Body-stage failure is the client refusing an oversized reply; by the static_assert above,
    // that limit equals kMaxReportBytes.
    if (error.stage == netkit::HttpError::Stage::Body) {
      return GoogleConsoleError::UnexpectedResponse{"report file is too large"};
    }
    return GoogleConsoleError::network(error);
  };
  auth::AuthorisedAnswer answer =
      TRY(auth::send_authorised(client.http(), std::move(request), bearer, std::move(stop)));
  // This check comes before is_success, so a month without a file gives no text instead of a
  // NotFound error.
  if (answer.response.status == 404) return std::nullopt;
  if (!answer.response.is_success()) {
    return std::unexpected(map_play_error_response(answer.response.status, answer.response.body,
                                                   answer.retry_after_seconds));
  }
  return std::move(answer.response.body);
}

std::expected<std::string, GoogleConsoleError> decode_report_text(std::string_view bytes) {
  // FF FE marks little-endian and FE FF big-endian; substr(2) removes the mark before decoding.
  const bool little = bytes.starts_with("\xFF\xFE");
  if (little || bytes.starts_with("\xFE\xFF")) {
    auto text = decode_utf16(bytes.substr(2), little);
    if (!text) {
      return std::unexpected(GoogleConsoleError::UnexpectedResponse{"report is not valid UTF-16"});
    }
    return *std::move(text);
  }
  // Validation comes before stripping, which is fine because the marks are valid UTF-8 themselves;
  // the loop removes repeated marks.
  if (!quor_core::utf8::is_valid(bytes)) {
    return std::unexpected(GoogleConsoleError::UnexpectedResponse{"report is not UTF-8"});
  }
  while (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  return std::string(bytes);
}

std::vector<StorePerformanceRow> parse_store_performance_csv(std::string_view text,
                                                             std::chrono::year_month_day first,
                                                             std::chrono::year_month_day last) {
  struct Columns {
    std::size_t date, visitors, acquisitions;
    std::optional<std::size_t> country;
  };
  std::optional<Columns> columns;
  bool header_seen = false;
  using Key = std::pair<std::chrono::year_month_day, std::string>;
  // The map keeps one sum per (day, country) and iterates by day, then country, which gives the
  // output order.
  std::map<Key, StorePerformanceRow> sums;
  while (!text.empty()) {
    // A last line without "\n" gets end = size, and the min keeps remove_prefix within bounds.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    while (line.ends_with('\r')) line.remove_suffix(1);
    // Blank lines are skipped even before the header, so the header is the first non-blank line.
    if (quor_core::utf8::trim_white_space(line).empty()) continue;
    // No line of a real report is this long; it is passed over unsplit
    // (as a header, it leaves the file without rows).
    const bool too_long = line.size() > kMaxReportLineBytes;
    if (!header_seen) {
      header_seen = true;
      if (too_long) return {};
      std::vector<std::string> header = report_cells(line);
      // The header is lower-cased so that "Date" matches; visitors and acquisitions are matched by
      // substring, so a longer header name containing them also qualifies.
      for (std::string& cell : header) cell = quor_core::ascii_lower(cell);
      const auto date = find_column(header, [](const std::string& c) { return c == "date"; });
      const auto visitors =
          find_column(header, [](const std::string& c) { return c.contains("visitors"); });
      const auto acquisitions =
          find_column(header, [](const std::string& c) { return c.contains("acquisitions"); });
      if (!date || !visitors || !acquisitions) return {};
      columns =
          Columns{*date, *visitors, *acquisitions, find_column(header, [](const std::string& c) {
                    // The country column is optional: the first header beginning with "country",
                    // for example "country".
                    return c.size() >= 7 && c.starts_with("country");
                  })};
      continue;
    }
    if (too_long) continue;
    const std::vector<std::string> cells = report_cells(line);
    // A row too short to reach the date column is skipped.
    if (columns->date >= cells.size()) continue;
    const auto day = quor_core::parse_day(cells[columns->date]);
    if (!day) continue;
    const std::chrono::year_month_day row_day = quor_core::utc_day(*day);
    // Both bounds are inclusive, and days outside them are dropped.
    if (row_day < first || row_day > last) continue;
    std::string country;
    if (columns->country && *columns->country < cells.size()) {
      std::string code = quor_core::ascii_lower(cells[*columns->country]);
      // Only two ASCII letters are kept ("US" becomes "us"); any other value leaves "" and merges
      // into the row that names no country.
      if (code.size() == 2 && std::ranges::all_of(code, quor_core::is_ascii_letter)) {
        country = std::move(code);
      }
    }
    // This is checked only after the date and range tests; a row missing either count column is
    // skipped, not counted as 0.
    if (columns->visitors >= cells.size() || columns->acquisitions >= cells.size()) continue;
    // operator[] creates a zeroed row for a new key. Day and country are reassigned, which keeps
    // the same values for an existing key.
    StorePerformanceRow& sum = sums[Key{row_day, country}];
    sum.day = row_day;
    sum.country = std::move(country);
    add_saturating(sum.visitors, parse_report_count(cells[columns->visitors]));
    add_saturating(sum.acquisitions, parse_report_count(cells[columns->acquisitions]));
  }
  std::vector<StorePerformanceRow> rows;
  rows.reserve(sums.size());
  // Rows are moved out in the map's key order.
  for (auto& [key, row] : sums) rows.push_back(std::move(row));
  return rows;
}

}  // namespace console_google
