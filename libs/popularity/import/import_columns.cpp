/*
 * Finds the columns of an import by header. Every header cell is normalized once, then each role
 * is looked up in its own list of accepted names. A keyword column and a popularity or volume
 * column are required; a country column is optional.
 */
#include "popularity/import/import_columns.h"

#include <algorithm>
#include <vector>

#include "quor-core/text/phrase.h"

namespace popularity {
namespace {

using Names = std::span<const std::string_view>;

constexpr std::string_view kKeywordNames[] = {"keyword",     "keywords",      "term",
                                              "search term", "search terms",  "query",
                                              "phrase",      "keyword phrase"};
constexpr std::string_view kCountryNames[] = {"country",    "country code",      "countrycode",
                                              "storefront", "store front",       "market",
                                              "region",     "country or region", "country/region"};
constexpr std::string_view kPopularityNames[] = {
    "popularity", "search popularity",       "popularity score", "search score",
    "score",      "search popularity 1to100"};
constexpr std::string_view kVolumeNames[] = {"volume",
                                             "search volume",
                                             "searches",
                                             "monthly searches",
                                             "avg monthly searches",
                                             "avg. monthly searches",
                                             "average monthly searches",
                                             "traffic",
                                             "estimated searches"};

// The leftmost column of the first name, in order of preference, that any
// column has.
std::optional<std::size_t> find_import_column(const std::vector<std::string>& headers,
                                              Names names) {
  // Preference follows the name list, not the column position. With headers "Score" and "Search
  // Popularity", column 1 is chosen because "search popularity" comes first in the list. Among
  // duplicate headers, the leftmost wins.
  for (std::string_view name : names) {
    const auto found = std::ranges::find(headers, name);
    if (found != headers.end()) return static_cast<std::size_t>(found - headers.begin());
  }
  return std::nullopt;
}

}  // namespace

std::string normalize_import_header(std::string_view cell) {
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  while (cell.starts_with(kByteOrderMark)) cell.remove_prefix(kByteOrderMark.size());
  std::string text(cell);
  // Replacing before normalization lets "Search_Volume" and "search-volume" both become "search
  // volume".
  std::ranges::replace(text, '_', ' ');
  std::ranges::replace(text, '-', ' ');
  return quor_core::normalize_phrase(text);
}

std::optional<ImportColumns> resolve_import_columns(std::span<const std::string> header) {
  std::vector<std::string> headers;
  for (const std::string& cell : header) headers.push_back(normalize_import_header(cell));
  const auto keyword = find_import_column(headers, kKeywordNames);
  if (!keyword) return std::nullopt;
  // A missing country column is not an error here; the caller decides whether a default country
  // covers it.
  ImportColumns columns{.keyword = *keyword, .country = find_import_column(headers, kCountryNames)};
  // Popularity names are tried first, so a file with both "score" and "volume" columns reads the
  // score, and value_is_volume stays false.
  if (const auto popularity = find_import_column(headers, kPopularityNames)) {
    columns.value = *popularity;
  } else if (const auto volume = find_import_column(headers, kVolumeNames)) {
    columns.value = *volume;
    columns.value_is_volume = true;
  } else {
    // With neither kind of value column, nothing is returned even when a keyword column exists.
    return std::nullopt;
  }
  return columns;
}

}  // namespace popularity
