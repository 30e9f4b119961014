// The keyword board: its cells and competitors are written from their
// tables here (the board itself streams its text in views/board_json.cpp).
#include <nlohmann/json.hpp>

#include "engine/api/declaration_groups.h"
#include "engine/api/record_enums.h"
#include "engine/api/record_fields.h"
#include "engine/api/term.h"
#include "engine/base/json_writers.h"
#include "quor-core/choices.h"
#include "storage/day.h"

namespace engine::api {
namespace {

// Wraps storage::format_day as a converter that takes the member by const reference, the same
// shape as the other converters in this file.
std::string point_day_text(const std::chrono::year_month_day& day) {
  return storage::format_day(day);
}

// Verdict and popularity source are written through quor_core::to_text, so their JSON names come
// from quor_core and not from a table here.
std::string_view cell_verdict_name(const quor_core::Verdict& verdict) {
  return quor_core::to_text(verdict);
}

std::string_view cell_source_name(const quor_core::PopularitySource& source) {
  return quor_core::to_text(source);
}

// Raw popularity is held as a double but written as an integer through whole_number.
std::int64_t popularity_raw(const double& value) {
  return whole_number(value);
}

constexpr Field kPoint[] = {
    written_field<&Point::day, &point_day_text>("day", "string", kRequired,
                                                {" UTC day, `YYYY-MM-DD`."}),
    written_field<&Point::rank>("rank", "number | null"),
    written_field<&Point::volume>("volume", "number | null"),
    written_field<&Point::difficulty>("difficulty", "number | null"),
};

constexpr Field kEstimate[] = {
    written_field<&Estimate::volume>("volume", "number | null"),
    written_field<&Estimate::difficulty>("difficulty", "number | null"),
};

// Written only when a cell has popularity. score is written as stored, while raw and source go
// through the converters above.
constexpr Field kCellPopularity[] = {
    written_field<&CellPopularity::score>("score", "number"),
    written_field<&CellPopularity::raw, &popularity_raw>("raw", "number"),
    written_field<&CellPopularity::source, &cell_source_name>("source", "PopularitySource"),
};

// An empty optional becomes JSON null, which matches the CellPopularity | null type; otherwise the
// value is written with kCellPopularity.
nlohmann::ordered_json cell_popularity_value(const std::optional<CellPopularity>& popularity) {
  return popularity ? nested<kCellPopularity>(*popularity) : nlohmann::ordered_json(nullptr);
}

// history writes each Point with kPoint, estimate is nested with kEstimate, and popularity and
// verdict use the converters above. The remaining members are written as stored, so opportunity
// and demandSource must already be computed when they arrive here.
constexpr Field kCell[] = {
    written_field<&Cell::phrase>("phrase", "string"),
    written_field<&Cell::rank>("rank", "number | null"),
    written_field<&Cell::prev_rank>("prevRank", "number | null"),
    written_field<&Cell::history, &nested<kPoint, Point>>("history", "Array<Point>"),
    written_field<&Cell::estimate, &nested<kEstimate, Estimate>>("estimate", "Estimate"),
    written_field<&Cell::popularity, &cell_popularity_value>("popularity", "CellPopularity | null"),
    written_field<&Cell::verdict, &cell_verdict_name>("verdict", "Verdict"),
    written_field<&Cell::checked>("checked", "boolean"),
    written_field<&Cell::overridden>("overridden", "boolean", kRequired,
                                     {" True when the phrase is a per-market manual override."}),
    written_field<&Cell::opportunity>(
        "opportunity", "number | null", kRequired,
        {" 0..=100 opportunity score (demand × ease × rank headroom). Demand is",
         " the estimate; it blends in real popularity only when the metric",
         " driver is `popularity` and the cell has popularity data."}),
    written_field<&Cell::demand_source>(
        "demandSource", "MetricDriver", kRequired,
        {" The demand metric that actually drove this cell's verdict and",
         " opportunity. `estimate` while the driver setting is `popularity`",
         " means the cell fell back to the estimate (no popularity data)."}),
    written_field<&Cell::calibration>("calibration", "EstimateCalibration", kRequired,
                                      {" Store-density calibration behind `estimate.difficulty`."}),
};

// Each written table is checked separately; kRowSummary, kBoardRow, kBoardSection and kBoard are
// left out because their entries carry no member.
static_assert(every_field_written(kPoint));
static_assert(every_field_written(kEstimate));
static_assert(every_field_written(kCellPopularity));
static_assert(every_field_written(kCell));

// Entries here hold only a JSON key and a type string, with no member pointer, so this table only
// feeds the RowSummary declaration and is passed to no writer in this file.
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

// cells is an object keyed by country code whose values are typed Cell; like kRowSummary, this
// table holds no members.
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

// transform applies one_decimal only when an average rank exists; an empty optional stays empty
// and is passed to or_null as it is.
nlohmann::ordered_json competitor_avg_rank(const std::optional<double>& rank) {
  return or_null<nlohmann::ordered_json>(rank.transform(one_decimal));
}

// Rounds the competitor score with one_decimal before it is written.
double competitor_score(const double& score) {
  return one_decimal(score);
}

// app goes through quor_core::app_summary_command_json, avgRank and score are rounded by the two
// helpers above, and the counts are written as stored.
constexpr Field kCompetitorRow[] = {
    written_field<&CompetitorRow::app, &quor_core::app_summary_command_json>("app", "AppSummary"),
    written_field<&CompetitorRow::relation>("relation", "CompetitorRelation"),
    written_field<&CompetitorRow::ahead_count>("aheadCount", "number"),
    written_field<&CompetitorRow::behind_count>("behindCount", "number"),
    written_field<&CompetitorRow::avg_rank, &competitor_avg_rank>("avgRank", "number | null"),
    written_field<&CompetitorRow::shared_phrases>("sharedPhrases", "number"),
    written_field<&CompetitorRow::score, &competitor_score>("score", "number"),
};

static_assert(every_field_written(kCompetitorRow));

// Top-level board keys, again key and type only, so no static_assert covers them.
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

// Point, Estimate and CellPopularity come before Cell, and the row, section and competitor records
// come before Board, which names them.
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

// Indexes the name table by the enumerator's numeric value, so kEstimateCalibrationNames must list
// names in enum order and the value must be below the table's length.
std::string_view to_text(EstimateCalibration calibration) {
  return kEstimateCalibrationNames[static_cast<std::size_t>(calibration)];
}

// The same positional lookup for CompetitorRelation, using kCompetitorRelationNames.
std::string_view to_text(CompetitorRelation relation) {
  return kCompetitorRelationNames[static_cast<std::size_t>(relation)];
}

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<EstimateCalibration>) {
  return kEstimateCalibrationNames;
}

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<CompetitorRelation>) {
  return kCompetitorRelationNames;
}

// Writes nlohmann::json, so keys come out sorted rather than in kCell order.
nlohmann::json to_value(const Cell& cell) {
  return write_fields(kCell, &cell);
}

nlohmann::json to_value(const CompetitorRow& row) {
  return write_fields(kCompetitorRow, &row);
}

// Builds the text in one pass. The array reserves one slot per row, each row is written in
// kCompetitorRow order, and the whole array goes through in_byte_order before dump turns it into a
// string.
std::string competitor_rows_text(std::span<const CompetitorRow> rows) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  array.get_ref<nlohmann::ordered_json::array_t&>().reserve(rows.size());
  for (const CompetitorRow& row : rows)
    array.push_back(write_fields_in_order(kCompetitorRow, &row));
  return in_byte_order(std::move(array)).dump();
}

// Object form of the same rows: each row goes through to_value, so its keys are sorted, and an
// empty span gives an empty JSON array.
nlohmann::json competitor_rows_to_value(std::span<const CompetitorRow> rows) {
  nlohmann::json array = nlohmann::json::array();
  for (const CompetitorRow& row : rows) array.push_back(to_value(row));
  return array;
}

}  // namespace engine::api
