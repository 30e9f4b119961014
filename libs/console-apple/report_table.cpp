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

std::vector<std::string_view> report_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::string trimmed(std::string_view text) {
  return std::string(quor_core::utf8::trim_white_space(text));
}

// Three numbers joined by `separator`, each of one or two digits, or of
// exactly four where `widths` says 4 (the year).
std::optional<std::array<unsigned, 3>> three_numbers(std::string_view text, char separator,
                                                     std::array<std::size_t, 3> widths) {
  std::array<unsigned, 3> numbers{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t end = i < 2 ? text.find(separator) : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(0, end);
    const bool fits = widths[i] == 4 ? digits.size() == 4 : digits.size() <= 2;
    if (!quor_core::is_ascii_digits(digits) || !fits) {
      return std::nullopt;
    }
    numbers[i] = static_cast<unsigned>(*quor_core::parse_plain_unsigned(digits));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return numbers;
}

std::optional<AnalyticsSourceId> source_of(std::string_view text) {
  const std::string lower = quor_core::ascii_lower(text);
  if (lower == "app store search") return AnalyticsSourceId::Search;
  if (lower == "app store browse") return AnalyticsSourceId::Browse;
  if (lower == "web referrer") return AnalyticsSourceId::WebReferrer;
  if (lower == "app referrer") return AnalyticsSourceId::AppReferrer;
  return std::nullopt;
}

const std::string* cell(const ReportRow& row, const std::string& column) {
  const auto found = row.find(column);
  return found == row.end() ? nullptr : &found->second;
}

void add_saturating(std::uint64_t& sum, std::uint64_t count) {
  sum = count > std::numeric_limits<std::uint64_t>::max() - sum
            ? std::numeric_limits<std::uint64_t>::max()
            : sum + count;
}

// Adds each row's count where `target` points it (nowhere: not added).
template <class Target>
void add_rows(AnalyticsAccumulator& sums, std::string_view text, const std::string& column,
              Target target) {
  for (const ReportRow& row : read_asc_report_table(text)) {
    const auto fields = read_asc_report_fields(row);
    if (!fields) continue;
    AscAnalyticsRow& sum = sums.row(*fields);
    const std::string* kind = cell(row, column);
    if (kind == nullptr) continue;
    if (std::uint64_t AscAnalyticsRow::*counter = target(quor_core::ascii_lower(*kind))) {
      add_saturating(sum.*counter, fields->count);
    }
  }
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

std::vector<ReportRow> read_asc_report_table(std::string_view text) {
  const std::vector<std::string_view> lines = report_lines(text);
  if (lines.empty()) return {};
  std::string_view header = lines.front();
  while (header.starts_with(kByteOrderMark)) header.remove_prefix(kByteOrderMark.size());
  const char delimiter = header.find('\t') != std::string_view::npos ? '\t' : ',';
  std::vector<std::string> columns = quor_core::split_csv_line(header, delimiter);
  for (std::string& column : columns) column = quor_core::ascii_lower(trimmed(column));

  std::vector<ReportRow> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = quor_core::split_csv_line(lines[i], delimiter);
    ReportRow row;
    for (std::size_t c = 0; c < std::min(columns.size(), cells.size()); ++c) {
      row[columns[c]] = trimmed(cells[c]);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<std::chrono::year_month_day> read_report_date(std::string_view text) {
  using namespace std::chrono;
  text = quor_core::utf8::trim_white_space(text);
  std::optional<year_month_day> date;
  if (const auto ymd = three_numbers(text, '-', {4, 2, 2})) {
    date = year(static_cast<int>((*ymd)[0])) / month((*ymd)[1]) / day((*ymd)[2]);
  } else if (const auto mdy = three_numbers(text, '/', {2, 2, 4})) {
    date = year(static_cast<int>((*mdy)[2])) / month((*mdy)[0]) / day((*mdy)[1]);
  }
  if (!date || !date->ok()) return std::nullopt;
  return date;
}

std::optional<ReportFields> read_asc_report_fields(const ReportRow& row) {
  const std::string* date_text = cell(row, "date");
  const std::string* counts_text = cell(row, "counts");
  if (date_text == nullptr || counts_text == nullptr) return std::nullopt;
  const auto day = read_report_date(*date_text);
  std::string digits = *counts_text;
  std::erase(digits, ',');
  const auto count = quor_core::parse_plain_unsigned(digits);
  if (!day || !count) return std::nullopt;

  ReportFields fields{*day, AnalyticsSourceId::Other, {}, *count};
  if (const std::string* source = cell(row, "source type")) {
    fields.source = source_of(*source).value_or(AnalyticsSourceId::Other);
  }
  if (const std::string* territory = cell(row, "territory")) {
    const bool code =
        territory->size() == 2 && std::ranges::all_of(*territory, quor_core::is_ascii_letter);
    fields.territory = code ? quor_core::ascii_lower(*territory) : *territory;
  }
  return fields;
}

AscAnalyticsRow& AnalyticsAccumulator::row(const ReportFields& fields) {
  auto [entry, added] = rows_.try_emplace(Key{fields.day, fields.source, fields.territory});
  if (added) {
    entry->second.territory = fields.territory;
    entry->second.day = fields.day;
    entry->second.source = fields.source;
  }
  return entry->second;
}

std::vector<AscAnalyticsRow> AnalyticsAccumulator::rows() const {
  std::vector<AscAnalyticsRow> out;
  out.reserve(rows_.size());
  for (const auto& [key, row] : rows_) out.push_back(row);
  return out;
}

void add_asc_engagement_rows(AnalyticsAccumulator& sums, std::string_view text) {
  add_rows(sums, text, "event", [](const std::string& event) -> std::uint64_t AscAnalyticsRow::* {
    if (event == "impression") return &AscAnalyticsRow::impressions;
    if (event == "page view") return &AscAnalyticsRow::page_views;
    return nullptr;
  });
}

void add_asc_download_rows(AnalyticsAccumulator& sums, std::string_view text) {
  add_rows(sums, text, "download type",
           [](const std::string& type) -> std::uint64_t AscAnalyticsRow::* {
             if (type == "first-time download" || type == "redownload") {
               return &AscAnalyticsRow::downloads;
             }
             return nullptr;
           });
}

}  // namespace console_apple
