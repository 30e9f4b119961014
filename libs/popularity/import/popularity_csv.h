#pragma once

// Popularity or search volume that users bring from other tools as a CSV
// file (comma, semicolon or tab separated), read into scores of the source
// "imported" for one store. The reader decides from the file alone the
// delimiter, the columns, whether the numbers are 0-100 popularity or
// search volumes, and how each number is written. Unreadable records are
// reported, never fatal.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "popularity/error.h"
#include "popularity/import/import_row.h"
#include "popularity/score.h"
#include "quor-core/clock.h"

namespace popularity {

inline constexpr std::size_t kMaxImportBytes = 50 * 1024 * 1024;
// Rows one import may hold, read or skipped: a keyword list far longer
// than any tool's export would be read into memory and written under the
// database's lock whole. A file with more is refused before anything of it
// is kept.
inline constexpr std::size_t kMaxImportRows = 100'000;

struct ImportRowProblem {
  std::uint64_t row = 0;
  std::string message;

  friend bool operator==(const ImportRowProblem&, const ImportRowProblem&) = default;
};

struct ParsedPopularityCsv {
  std::vector<PopularityScore> scores;     // by row, one per country and phrase key
  std::vector<ImportRowProblem> problems;  // in file order; the skipped rows
};

// `default_country` serves rows without a country of their own. Fails with
// InvalidInput for a file that cannot be read as a whole, or that holds
// more than kMaxImportRows rows after its header. Every score
// carries the clock's time of this call.
std::expected<ParsedPopularityCsv, PopularityError> parse_popularity_csv(
    const quor_core::Clock& clock, std::string_view text, quor_core::Store store,
    const std::optional<std::string>& default_country);

// Of rows with the same country and phrase key the later one wins whole;
// the rest stay in row order.
std::vector<PopularityScore> build_import_scores(std::span<const PopularityImportRow> rows,
                                                 quor_core::Store store, bool volume_scale,
                                                 quor_core::TimePoint fetched_at);

}  // namespace popularity
