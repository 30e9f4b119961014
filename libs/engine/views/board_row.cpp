/*
 * Builds one board row from a keyword's preloaded market rows. Each market becomes a cell, built
 * by build_cell with a calibration looked up in the density index and keyed by country. summarize
 * then derives counts, best rank, means and verdict over those cells, and reviews_median adds the
 * median rating count from the latest pages. Nothing touches the database; every input comes
 * through RowContext, whose density and pages pointers are dereferenced and so must be set.
 */
#include "engine/views/board_row.h"

#include <algorithm>
#include <vector>

#include "engine/api/record_enums.h"
#include "engine/base/json_writers.h"

namespace engine::views {
namespace {

using storage::repos::BoardMarketRow;

// Ranks 1 through 10 count toward top10.
constexpr std::uint32_t kTop = 10;
// Only the first ten results of each page contribute rating counts.
constexpr std::size_t kReviewedResults = 10;

// The mean of the values a projection gives for the cells, when any does.
template <typename Projection>
std::optional<double> mean_of(const CellsByCountry& cells, Projection value_of) {
  double sum = 0;
  std::size_t count = 0;
  for (const auto& [country, cell] : cells) {
    if (const auto value = value_of(cell)) {
      sum += *value;
      ++count;
    }
  }
  // If no cell has the value, the result is nullopt; volumes 100, none and 300 give a mean of 200.
  if (count == 0) return std::nullopt;
  return sum / static_cast<double>(count);
}

std::optional<std::uint64_t> reviews_median(const LatestPages& pages, std::int64_t keyword_id) {
  std::vector<std::uint64_t> counts;
  for (const storage::repos::ProjectPage& p : pages.of_keyword(keyword_id)) {
    const auto& top = p.top;
    // A page may have fewer than ten results. Pages of every market of the keyword are pooled into
    // one list.
    for (std::size_t i = 0; i < std::min(top.size(), kReviewedResults); ++i) {
      counts.push_back(top[i]->rating_count);
    }
  }
  if (counts.empty()) return std::nullopt;
  // With 5 counts, index 2 is the middle; with [1,2,3,4], index 2 picks 3, the upper middle.
  // nth_element places that value without sorting the whole list.
  const auto middle = counts.begin() + static_cast<std::ptrdiff_t>(counts.size() / 2);
  std::nth_element(counts.begin(), middle, counts.end());
  return *middle;
}

quor_core::Verdict row_verdict(const CellsByCountry& cells, std::string_view main_country) {
  if (cells.empty()) return quor_core::Verdict::Unchecked;
  const auto main = cells.find(main_country);
  // When the main country has no cell, the verdict falls back to the first cell in country byte
  // order.
  return main != cells.end() ? main->second.verdict : cells.begin()->second.verdict;
}

RowSummary summarize(const CellsByCountry& cells, std::string_view main_country) {
  RowSummary s;
  s.markets = static_cast<std::uint32_t>(cells.size());
  for (const auto& [country, cell] : cells) {
    // Unranked cells count toward markets only.
    if (!cell.rank) continue;
    s.ranked += 1;
    if (*cell.rank <= kTop) s.top10 += 1;
    // value_or seeds the minimum with the first rank seen; ranks 7 then 3 give 3.
    s.best_rank = std::min(s.best_rank.value_or(*cell.rank), *cell.rank);
  }
  s.avg_volume = mean_of(cells, [](const Cell& c) { return c.estimate.volume; });
  s.avg_difficulty = mean_of(cells, [](const Cell& c) { return c.estimate.difficulty; });
  s.avg_popularity = mean_of(cells, [](const Cell& c) {
    return c.popularity ? std::optional(c.popularity->score) : std::nullopt;
  });
  s.verdict = row_verdict(cells, main_country);
  return s;
}

}  // namespace

std::string_view to_text(SectionId section) {
  // The enum value is used as an index, so kSectionIdNames must list Listing, Idea, Hidden in that
  // order.
  return api::kSectionIdNames[static_cast<std::size_t>(section)];
}

SectionId section_of(const storage::repos::Keyword& keyword) {
  // The hidden flag wins over the stored section.
  if (keyword.hidden) return SectionId::Hidden;
  return keyword.section == quor_core::KeywordSection::Listing ? SectionId::Listing
                                                               : SectionId::Idea;
}

BoardRow build_board_row(const storage::repos::BoardKeyword& keyword, const RowContext& context) {
  const storage::repos::Keyword& k = keyword.keyword;
  // A hidden keyword is shown apart, but judged by its own section.
  const bool listing = k.section == quor_core::KeywordSection::Listing;
  BoardRow row{k.id, k.label, k.source, {}, {}};
  for (const BoardMarketRow& market : keyword.markets) {
    // A market row without a current row passes no day to cell_calibration.
    const auto day = market.current ? std::optional(market.current->day) : std::nullopt;
    const EstimateCalibration calibration = cell_calibration(*context.density, market.country, day);
    // insert_or_assign means that if a country repeats, its last market row's cell is kept.
    row.cells.insert_or_assign(market.country, build_cell(context.store, context.driver, listing,
                                                          market, calibration, context.tables));
  }
  row.summary = summarize(row.cells, context.main_country);
  // summarize sees only the cells, so the reviews median and the added time are filled in
  // afterwards.
  row.summary.reviews_median = reviews_median(*context.pages, k.id);
  row.summary.added_at = k.created_at;
  return row;
}

}  // namespace engine::views
