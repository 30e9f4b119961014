/*
 * Parses an uploaded CSV into import scores. The text, its size and the default country are
 * checked first; then the header fixes the columns, and each data record becomes a row or a
 * problem. One scale is chosen for the whole file, and build_import_scores keeps the last row per
 * country and phrase key, in file order.
 */
#include "popularity/import/popularity_csv.h"

#include <algorithm>
#include <unordered_map>

#include "popularity/phrases.h"
#include "popularity/volume_scale.h"
#include "quor-core/csv_records.h"
#include "quor-core/text/utf8.h"
#include "quor-core/vocab.h"

namespace popularity {
namespace {

PopularityError invalid_import(std::string detail) {
  return PopularityError::InvalidInput{std::move(detail)};
}

}  // namespace

std::vector<PopularityScore> build_import_scores(std::span<const PopularityImportRow> rows,
                                                 quor_core::Store store, bool volume_scale,
                                                 quor_core::TimePoint fetched_at) {
  std::unordered_map<std::string, const PopularityImportRow*> latest;
  for (const PopularityImportRow& row : rows) {
    // Keyed by country and phrase key only, since the store is the same for every row of the call.
    // Later rows overwrite earlier pointers.
    latest.insert_or_assign(row.country + '\n' + phrase_key(row.phrase), &row);
  }
  std::vector<const PopularityImportRow*> kept;
  kept.reserve(latest.size());
  for (const auto& [key, row] : latest) kept.push_back(row);
  // The map's order is arbitrary, so sorting by row number restores file order.
  std::ranges::sort(kept, {}, &PopularityImportRow::row);

  std::vector<PopularityScore> scores;
  scores.reserve(kept.size());
  for (const PopularityImportRow* row : kept) {
    scores.push_back({
        .market = {store, row->country},
        .phrase = row->phrase,
        .source = quor_core::PopularitySource::Imported,
        .score = volume_scale ? score_from_volume(row->value) : score_from_popularity(row->value),
        .raw = row->value,
        .fetched_at = fetched_at,
    });
  }
  return scores;
}

std::expected<ParsedPopularityCsv, PopularityError> parse_popularity_csv(
    const quor_core::Clock& clock, std::string_view text, quor_core::Store store,
    const std::optional<std::string>& default_country) {
  // Only the first kMaxImportBytes + 1 bytes are checked. That bounds the work on huge input while
  // covering all of any file within the limit. An oversized file with an invalid prefix reports
  // the UTF-8 error first.
  if (!quor_core::utf8::is_valid(text.substr(0, kMaxImportBytes + 1))) {
    return std::unexpected(invalid_import("file is not valid UTF-8 text"));
  }
  if (text.size() > kMaxImportBytes) return std::unexpected(invalid_import("file exceeds 50 MB"));
  std::optional<std::string> fallback_country;
  if (default_country) {
    fallback_country = quor_core::normalize_country_code(*default_country);
    if (!fallback_country) {
      return std::unexpected(
          invalid_import("'" + *default_country + "' is not an ISO alpha-2 country code"));
    }
  }
  const quor_core::TimePoint fetched_at = clock.now();

  quor_core::CsvRecords records(text, quor_core::sniff_csv_delimiter(text));
  // An empty file yields no record; the empty header put in its place finds no columns and fails
  // below.
  const auto header = records.next().value_or(quor_core::CsvRecords::Record());
  if (!header) return std::unexpected(invalid_import("unreadable header: " + header.error()));
  const auto columns = resolve_import_columns(*header);
  if (!columns) {
    return std::unexpected(
        invalid_import("could not find a keyword column and a popularity/volume column"));
  }
  if (!columns->country && !fallback_country) {
    return std::unexpected(
        invalid_import("file has no country column; choose a country for this import"));
  }

  ParsedPopularityCsv parsed;
  std::vector<PopularityImportRow> rows;
  // Row 1 is the header, so row − 1 counts the data records read so far. The whole import fails
  // once that count passes kMaxImportRows.
  for (std::uint64_t row = 2; auto record = records.next(); ++row) {
    if (row - 1 > kMaxImportRows) {
      return std::unexpected(
          invalid_import("this file has more than " + std::to_string(kMaxImportRows) +
                         " rows; split it into files of at most " + std::to_string(kMaxImportRows) +
                         " rows and import them one by one"));
    }
    if (!*record) {
      parsed.problems.push_back({row, "malformed row: " + record->error()});
      continue;
    }
    auto read = parse_import_row(**record, *columns, fallback_country, row);
    if (read) {
      rows.push_back(*std::move(read));
    } else {
      parsed.problems.push_back({row, std::move(read.error())});
    }
  }
  const bool volume_scale =
      columns->value_is_volume ||
      std::ranges::any_of(rows, [](const PopularityImportRow& r) { return r.value > 100; });
  parsed.scores = build_import_scores(rows, store, volume_scale, fetched_at);
  return parsed;
}

}  // namespace popularity
