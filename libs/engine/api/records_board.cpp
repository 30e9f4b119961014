// The keyword board.
#include "engine/api/declaration_groups.h"
#include "engine/api/record_enums.h"
#include "quor-core/choices.h"

namespace engine::api {
namespace {

constexpr Field kPoint[] = {
    {"day", "string", kRequired, {" UTC day, `YYYY-MM-DD`."}},
    {"rank", "number | null"},
    {"volume", "number | null"},
    {"difficulty", "number | null"},
};

constexpr Field kEstimate[] = {
    {"volume", "number | null"},
    {"difficulty", "number | null"},
};

constexpr Field kCellPopularity[] = {
    {"score", "number"},
    {"raw", "number"},
    {"source", "PopularitySource"},
};

constexpr Field kCell[] = {
    {"phrase", "string"},
    {"rank", "number | null"},
    {"prevRank", "number | null"},
    {"history", "Array<Point>"},
    {"estimate", "Estimate"},
    {"popularity", "CellPopularity | null"},
    {"verdict", "Verdict"},
    {"checked", "boolean"},
    {"overridden",
     "boolean",
     kRequired,
     {" True when the phrase is a per-market manual override."}},
    {"opportunity",
     "number | null",
     kRequired,
     {" 0..=100 opportunity score (demand × ease × rank headroom). Demand is",
      " the estimate; it blends in real popularity only when the metric",
      " driver is `popularity` and the cell has popularity data."}},
    {"demandSource",
     "MetricDriver",
     kRequired,
     {" The demand metric that actually drove this cell's verdict and",
      " opportunity. `estimate` while the driver setting is `popularity`",
      " means the cell fell back to the estimate (no popularity data)."}},
    {"calibration",
     "EstimateCalibration",
     kRequired,
     {" Store-density calibration behind `estimate.difficulty`."}},
};

constexpr Field kRowSummary[] = {
    {"top10", "number"},
    {"ranked", "number"},
    {"markets", "number"},
    {"bestRank", "number | null"},
    {"avgVolume", "number | null"},
    {"avgDifficulty", "number | null"},
    {"avgPopularity", "number | null"},
    {"reviewsMedian", "number | null"},
    {"verdict", "Verdict"},
    {"addedAt", "string"},
};

constexpr Field kBoardRow[] = {
    {"keywordId", "string"},
    {"label", "string"},
    {"source", "KeywordSource"},
    {"cells", "{ [key in string]: Cell }", kRequired, {" Keyed by country code."}},
    {"summary", "RowSummary"},
};

constexpr Field kBoardSection[] = {
    {"id", "SectionId"},
    {"rows", "Array<BoardRow>"},
};

constexpr Field kCompetitorRow[] = {
    {"app", "AppSummary"},     {"relation", "CompetitorRelation"}, {"aheadCount", "number"},
    {"behindCount", "number"}, {"avgRank", "number | null"},       {"sharedPhrases", "number"},
    {"score", "number"},
};

constexpr Field kBoard[] = {
    {"project", "ProjectSummary"},
    {"markets", "Array<MarketInfo>"},
    {"sections", "Array<BoardSection>"},
    {"competitors",
     "Array<CompetitorRow>",
     kRequired,
     {" Competitors in the project's main market (all keywords)."}},
    {"competitorsByMarket",
     "{ [key in string]: Array<CompetitorRow> }",
     kRequired,
     {" Competitors per tracked market (country code → rows), for the board's",
      " market selector."}},
    {"checkedAt", "string | null"},
};

constexpr Declaration kBoardDeclarations[] = {
    record("Point", kPoint),
    record("Estimate", kEstimate),
    record("CellPopularity", kCellPopularity),
    enumeration("EstimateCalibration", kEstimateCalibrationNames),
    record("Cell", kCell),
    enumeration("KeywordSource", quor_core::kKeywordSourceNames),
    enumeration("SectionId", kSectionIdNames),
    record("RowSummary", kRowSummary),
    record("BoardRow", kBoardRow),
    record("BoardSection", kBoardSection),
    enumeration("CompetitorRelation", kCompetitorRelationNames),
    record("CompetitorRow", kCompetitorRow),
    record("Board", kBoard),
};

}  // namespace

std::span<const Declaration> board_declarations() {
  return kBoardDeclarations;
}

}  // namespace engine::api
