#pragma once

// One row of the board: a keyword with a cell per market in which it has a
// term, and a summary of those cells. Building a row is pure: everything it
// reads was loaded by the board beforehand.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/views/cell.h"
#include "engine/views/density_index.h"
#include "engine/views/latest_pages.h"
#include "quor-core/scoring.h"
#include "quor-core/time.h"
#include "quor-core/vocab.h"
#include "storage/repos/board.h"
#include "storage/repos/keywords.h"

namespace engine::views {

// Hidden keywords have a section of their own on the board.
enum class SectionId : std::uint8_t { Listing, Idea, Hidden };

// Its name in api::kSectionIdNames.
std::string_view to_text(SectionId section);

SectionId section_of(const storage::repos::Keyword& keyword);

struct RowSummary {
  std::uint32_t top10 = 0;    // cells ranked 10 or better
  std::uint32_t ranked = 0;   // cells with a rank
  std::uint32_t markets = 0;  // cells
  std::optional<std::uint32_t> best_rank;
  // Means over the cells that have the value.
  std::optional<double> avg_volume;
  std::optional<double> avg_difficulty;
  std::optional<double> avg_popularity;
  // The median rating count of the first results of the keyword's newest
  // pages; of an even count, the upper middle value.
  std::optional<std::uint64_t> reviews_median;
  // The main market's cell's, else the first cell's by country.
  quor_core::Verdict verdict = quor_core::Verdict::Unchecked;
  quor_core::TimePoint added_at;

  friend bool operator==(const RowSummary&, const RowSummary&) = default;
};

// A row's cells by country, in byte order of the country text.
using CellsByCountry = std::map<std::string, Cell, std::less<>>;

struct BoardRow {
  std::int64_t keyword_id = 0;
  std::string label;
  storage::repos::KeywordSource source = storage::repos::KeywordSource::Manual;
  CellsByCountry cells;
  RowSummary summary;
};

// What every row of one board is judged with.
struct RowContext {
  quor_core::Store store = quor_core::Store::Apple;
  std::string_view main_country;
  MetricDriver driver = MetricDriver::Estimate;
  const DensityIndex* density = nullptr;
  const quor_core::ScoringTables* tables = nullptr;  // none: no verdicts
  const LatestPages* pages = nullptr;
};

BoardRow build_board_row(const storage::repos::BoardKeyword& keyword, const RowContext& context);

}  // namespace engine::views
