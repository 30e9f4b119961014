// The term detail.
#include <nlohmann/json.hpp>

#include "engine/api/declaration_groups.h"
#include "engine/api/record_fields.h"
#include "engine/api/term.h"
#include "engine/base/json_writers.h"
#include "quor-core/json/number_text.h"

namespace engine::api {
namespace {

using quor_core::MatchRange;

// Supplies the names only for the MatchField declaration. The written value of each range comes
// from quor_core::to_text through match_field_name, not from this table.
constexpr std::string_view kMatchField[] = {"title", "subtitle"};

// Adapts quor_core::to_text to the writer-function slot of written_field.
std::string_view match_field_name(const quor_core::MatchField& field) {
  return quor_core::to_text(field);
}

constexpr Field kMatchRange[] = {
    written_field<&MatchRange::field, &match_field_name>("field", "MatchField"),
    written_field<&MatchRange::start>("start", "number"),
    written_field<&MatchRange::end>("end", "number"),
};

// The float is widened to a double by widen_f32 before one_decimal is applied, so the field is
// written as a double.
double result_relevance(const float& relevance) {
  return one_decimal(quor_core::json::widen_f32(relevance));
}

// Most entries are written as they stand. app goes through quor_core::app_summary_command_json,
// and matches is written element by element through nested with the kMatchRange table.
constexpr Field kTermResult[] = {
    written_field<&TermResult::position>("position", "number"),
    written_field<&TermResult::app, &quor_core::app_summary_command_json>("app", "AppSummary"),
    written_field<&TermResult::relevance, &result_relevance>("relevance", "number", kRequired,
                                                             {" 0, 0.5 or 1."}),
    written_field<&TermResult::is_mine>("isMine", "boolean"),
    written_field<&TermResult::matches, &nested<kMatchRange, MatchRange>>("matches",
                                                                          "Array<MatchRange>"),
};

// This and the next two adapters give the table a function pointer for each field, each forwarding
// to the free to_value overload.
nlohmann::json term_market_value(const MarketView& market) {
  return to_value(market);
}

nlohmann::json term_cell_value(const Cell& cell) {
  return to_value(cell);
}

nlohmann::json term_competitor_value(const CompetitorRow& row) {
  return to_value(row);
}

// Both ids are written as text through id_text. checked_at goes through time_text and is declared
// "string | null", so an unchecked term carries null.
constexpr Field kTermDetail[] = {
    written_field<&TermDetail::project_id, &id_text>("projectId", "string"),
    written_field<&TermDetail::keyword_id, &id_text>("keywordId", "string"),
    written_field<&TermDetail::label>("label", "string"),
    written_field<&TermDetail::market, &term_market_value>("market", "MarketInfo"),
    written_field<&TermDetail::cell, &term_cell_value>("cell", "Cell"),
    written_field<&TermDetail::top, &nested<kTermResult, TermResult>>("top", "Array<TermResult>"),
    written_field<&TermDetail::competitors, &term_competitor_value>(
        "competitors", "Array<CompetitorRow>", kRequired,
        {" Competitors for this keyword in this market."}),
    written_field<&TermDetail::checked_at, &time_text>("checkedAt", "string | null"),
};

static_assert(every_field_written(kMatchRange));
static_assert(every_field_written(kTermResult));
static_assert(every_field_written(kTermDetail));

// Each record comes after the ones it nests: MatchRange, then TermResult, then TermDetail. The
// enumeration heads the list.
constexpr Declaration kTermDeclarations[] = {
    enumeration("MatchField", kMatchField),
    record("MatchRange", kMatchRange),
    record("TermResult", kTermResult),
    record("TermDetail", kTermDetail),
};

}  // namespace

// The array has static storage, so the span stays valid for the program's life.
std::span<const Declaration> term_declarations() {
  return kTermDeclarations;
}

// Writes into a plain nlohmann::json, whose object keys sort by byte rather than by table order.
nlohmann::json to_value(const TermResult& result) {
  return write_fields(kTermResult, &result);
}

nlohmann::json to_value(const TermDetail& detail) {
  return write_fields(kTermDetail, &detail);
}

}  // namespace engine::api
