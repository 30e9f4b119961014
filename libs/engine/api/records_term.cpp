// The term detail.
#include "engine/api/declaration_groups.h"

namespace engine::api {
namespace {

constexpr std::string_view kMatchField[] = {"title", "subtitle"};

constexpr Field kMatchRange[] = {
    {"field", "MatchField"},
    {"start", "number"},
    {"end", "number"},
};

constexpr Field kTermResult[] = {
    {"position", "number"},
    {"app", "AppSummary"},
    {"relevance", "number", kRequired, {" 0, 0.5 or 1."}},
    {"isMine", "boolean"},
    {"matches", "Array<MatchRange>"},
};

constexpr Field kTermDetail[] = {
    {"projectId", "string"},
    {"keywordId", "string"},
    {"label", "string"},
    {"market", "MarketInfo"},
    {"cell", "Cell"},
    {"top", "Array<TermResult>"},
    {"competitors",
     "Array<CompetitorRow>",
     kRequired,
     {" Competitors for this keyword in this market."}},
    {"checkedAt", "string | null"},
};

constexpr Declaration kTermDeclarations[] = {
    enumeration("MatchField", kMatchField),
    record("MatchRange", kMatchRange),
    record("TermResult", kTermResult),
    record("TermDetail", kTermDetail),
};

}  // namespace

std::span<const Declaration> term_declarations() {
  return kTermDeclarations;
}

}  // namespace engine::api
