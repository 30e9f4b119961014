/*
 * Turns analytics report text into summed rows. ReportFold takes lines one at a time: it builds
 * ReportColumns from the first and splits each later line into a ReportRow. read_asc_report_fields
 * reads a row's date, source, territory and count. The fold then asks AnalyticsAccumulator for the
 * sum of that key and adds the count to the counter its kind cell names. Every fold given the same
 * accumulator adds to the same map; at its bound the map takes no new keys, while existing keys
 * keep summing. add_asc_report_rows drives one fold over text already in memory.
 */
#include "console-apple/report_table.h"

#include <algorithm>
#include <array>
#include <limits>

#include "quor-core/text/ascii.h"
#include "quor-core/text/csv_line.h"
#include "quor-core/text/utf8.h"

namespace console_apple {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string trimmed(std::string_view text) {
  return std::string(quor_core::utf8::trim_white_space(text));
}

// The first `max_chars` characters of UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t max_chars) {
  std::size_t chars = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // UTF-8 continuation bytes look like 10xxxxxx. Example: first_chars("añb", 2) counts a and ñ,
    // stops at b's byte (index 3) and gives "añ".
    const bool starts_char = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    if (starts_char && chars++ == max_chars) return text.substr(0, at);
  }
  return text;
}

// Three numbers joined by `separator`, each of one or two digits, or of
// exactly four where `widths` says 4 (the year).
std::optional<std::array<unsigned, 3>> three_numbers(std::string_view text, char separator,
                                                     std::array<std::size_t, 3> widths) {
  std::array<unsigned, 3> numbers{};
  for (std::size_t i = 0; i < 3; ++i) {
    // The last number takes the rest of the text, so "2024-05-06-07" fails on its third part.
    const std::size_t end = i < 2 ? text.find(separator) : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(0, end);
    // Example: "2024-5-6" reads, "24-05-06" does not, since the year needs exactly four digits.
    const bool fits = widths[i] == 4 ? digits.size() == 4 : digits.size() <= 2;
    if (!quor_core::is_ascii_digits(digits) || !fits) {
      return std::nullopt;
    }
    numbers[i] = static_cast<unsigned>(*quor_core::parse_plain_unsigned(digits));
    // min keeps the last pass, which has no separator after it, from removing past the end.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return numbers;
}

std::optional<AnalyticsSourceId> source_of(std::string_view text) {
  // Case-insensitive; an unknown source gives none, which the caller turns into Other.
  const std::string lower = quor_core::ascii_lower(text);
  if (lower == "app store search") return AnalyticsSourceId::Search;
  if (lower == "app store browse") return AnalyticsSourceId::Browse;
  if (lower == "web referrer") return AnalyticsSourceId::WebReferrer;
  if (lower == "app referrer") return AnalyticsSourceId::AppReferrer;
  return std::nullopt;
}

void add_saturating(std::uint64_t& sum, std::uint64_t count) {
  // The sum sticks at the maximum instead of wrapping around.
  sum = count > std::numeric_limits<std::uint64_t>::max() - sum
            ? std::numeric_limits<std::uint64_t>::max()
            : sum + count;
}

// The column that says what a row counts, and the counter it adds to
// (none: the row is left out).
std::string_view kind_column(ReportKind kind) {
  return kind == ReportKind::Engagement ? "event" : "download type";
}

// Returns a pointer to member so add_line can add through sum->*counter; null leaves the row
// uncounted. Example: "Redownload" in a Downloads report gives downloads.
std::uint64_t AscAnalyticsRow::*counter_of(ReportKind kind, const std::string& cell) {
  const std::string value = quor_core::ascii_lower(cell);
  if (kind == ReportKind::Engagement) {
    if (value == "impression") return &AscAnalyticsRow::impressions;
    if (value == "page view") return &AscAnalyticsRow::page_views;
    return nullptr;
  }
  if (value == "first-time download" || value == "redownload") return &AscAnalyticsRow::downloads;
  return nullptr;
}

}  // namespace

std::string_view to_text(AnalyticsSourceId source) {
  switch (source) {
    case AnalyticsSourceId::Search:
      return "search";
    case AnalyticsSourceId::Browse:
      return "browse";
    case AnalyticsSourceId::WebReferrer:
      return "web_referrer";
    case AnalyticsSourceId::AppReferrer:
      return "app_referrer";
    case AnalyticsSourceId::Other:
      break;
  }
  return "other";
}

ReportColumns::ReportColumns(std::string_view header) {
  while (header.starts_with(kByteOrderMark)) header.remove_prefix(kByteOrderMark.size());
  delimiter_ = header.find('\t') != std::string_view::npos ? '\t' : ',';
  const std::vector<std::string> names = quor_core::split_csv_line(header, delimiter_);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Example: "Date\tCounts" maps "date" to 0 and "counts" to 1; a duplicate name replaces the
    // earlier position.
    positions_.insert_or_assign(quor_core::ascii_lower(trimmed(names[i])), i);
  }
}

std::optional<std::size_t> ReportColumns::find(std::string_view name) const {
  // std::less<> lets the lookup take a string_view without building a string.
  const auto found = positions_.find(name);
  if (found == positions_.end()) return std::nullopt;
  return found->second;
}

ReportRow::ReportRow(const ReportColumns& columns, std::string_view line)
    : columns_(columns), cells_(quor_core::split_csv_line(line, columns.delimiter())) {
  for (std::string& cell : cells_) cell = trimmed(cell);
}

const std::string* ReportRow::cell(std::string_view column) const {
  const auto position = columns_.find(column);
  // A row shorter than the header simply lacks the later cells.
  if (!position || *position >= cells_.size()) return nullptr;
  return &cells_[*position];
}

std::optional<std::chrono::year_month_day> read_report_date(std::string_view text) {
  using namespace std::chrono;
  text = quor_core::utf8::trim_white_space(text);
  std::optional<year_month_day> date;
  // Year-first is tried first; "05/06/2024" then reads as month 5, day 6.
  if (const auto ymd = three_numbers(text, '-', {4, 2, 2})) {
    date = year(static_cast<int>((*ymd)[0])) / month((*ymd)[1]) / day((*ymd)[2]);
  } else if (const auto mdy = three_numbers(text, '/', {2, 2, 4})) {
    date = year(static_cast<int>((*mdy)[2])) / month((*mdy)[0]) / day((*mdy)[1]);
  }
  // ok() turns away impossible dates such as 2023-02-30 or a 13th month.
  if (!date || !date->ok()) return std::nullopt;
  return date;
}

std::optional<ReportFields> read_asc_report_fields(const ReportRow& row) {
  const std::string* date_text = row.cell("date");
  const std::string* counts_text = row.cell("counts");
  if (date_text == nullptr || counts_text == nullptr) return std::nullopt;
  const auto day = read_report_date(*date_text);
  std::string digits = *counts_text;
  // Example: "1,234" becomes "1234" before it is parsed.
  std::erase(digits, ',');
  const auto count = quor_core::parse_plain_unsigned(digits);
  if (!day || !count) return std::nullopt;

  ReportFields fields{*day, AnalyticsSourceId::Other, {}, *count};
  if (const std::string* source = row.cell("source type")) {
    fields.source = source_of(*source).value_or(AnalyticsSourceId::Other);
  }
  if (const std::string* territory = row.cell("territory")) {
    // Example: "US" becomes "us"; "United States" is kept as written, up to 64 characters.
    const bool code =
        territory->size() == 2 && std::ranges::all_of(*territory, quor_core::is_ascii_letter);
    fields.territory = code ? quor_core::ascii_lower(*territory)
                            : std::string(first_chars(*territory, kMaxTerritoryChars));
  }
  return fields;
}

AscAnalyticsRow* AnalyticsAccumulator::row(const ReportFields& fields) {
  Key key{fields.day, fields.source, fields.territory};
  if (const auto found = rows_.find(key); found != rows_.end()) return &found->second;
  // full_ is set only when a new key is refused; known keys were already returned above.
  if (rows_.size() >= max_sums_) {
    full_ = true;
    return nullptr;
  }
  AscAnalyticsRow& sum = rows_[std::move(key)];
  sum.territory = fields.territory;
  sum.day = fields.day;
  sum.source = fields.source;
  return &sum;
}

std::vector<AscAnalyticsRow> AnalyticsAccumulator::rows() const {
  std::vector<AscAnalyticsRow> out;
  out.reserve(rows_.size());
  // The map's key order gives the order rows() promises.
  for (const auto& [key, row] : rows_) out.push_back(row);
  return out;
}

void ReportFold::add_line(std::string_view line) {
  // Handles files with CRLF line ends.
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line.size() > kMaxReportLineBytes) {
    // An over-long first line still takes the header's place, so the next line is read as a row,
    // not as a header.
    if (!columns_) columns_.emplace("");
    return;
  }
  if (!columns_) {
    columns_.emplace(line);
    return;
  }
  const ReportRow row(*columns_, line);
  const auto fields = read_asc_report_fields(row);
  if (!fields) return;
  // Null when the accumulator is full; the row is then dropped.
  AscAnalyticsRow* sum = sums_.row(*fields);
  if (sum == nullptr) return;
  // A row whose kind is missing or uncounted has still made its key above, leaving a sum with zero
  // counters.
  const std::string* kind = row.cell(kind_column(kind_));
  if (kind == nullptr) return;
  if (std::uint64_t AscAnalyticsRow::*counter = counter_of(kind_, *kind)) {
    add_saturating(sum->*counter, fields->count);
  }
}

void add_asc_report_rows(AnalyticsAccumulator& sums, ReportKind kind, std::string_view text) {
  ReportFold fold(sums, kind);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    fold.add_line(text.substr(0, end));
    // A final line feed yields no extra empty line, and empty text yields no lines at all.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

}  // namespace console_apple
