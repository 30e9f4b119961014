// The optimizer document and the long-copy work.
#include "engine/api/action_records.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/record_enums.h"
#include "engine/api/record_fields.h"

namespace engine::api {
namespace {

constexpr Field kPhraseDensity[] = {
    {"phrase", "string"},
    {"occurrences",
     "number",
     kRequired,
     {" Non-overlapping occurrences (plural-folded, case-insensitive)."}},
    {"density",
     "number",
     kRequired,
     {" Share of the text's words taken by this phrase, in percent."}},
    {"stuffed", "boolean", kRequired, {" Over the stuffing threshold (density or repeat count)."}},
};

constexpr Field kCopyAnalysis[] = {
    {"field", "CopyField"},
    {"indexed",
     "boolean",
     kRequired,
     {" True when the store indexes this field for search (Google full",
      " description); Apple's description and promotional text are not indexed."}},
    {"chars", "number"},
    {"limit", "number"},
    {"words", "number"},
    {"coveragePct",
     "number",
     kRequired,
     {" Share of target phrases present at least once, in percent."}},
    {"phrases", "Array<PhraseDensity>"},
    {"warnings",
     "Array<string>",
     kRequired,
     {" Human-readable problems (too long, stuffing, missing phrases)."}},
};

constexpr Field kListingCopy[] = {
    {"description", "string | null"},
    {"promotionalText", "string | null"},
    {"publishDescription", "boolean"},
    {"publishPromotionalText", "boolean"},
    {"targetPhrases",
     "Array<string>",
     kRequired,
     {" Phrases the copy is measured against (defaults to the core phrases,",
      " else the best measured phrases)."}},
    {"rationale", "string | null"},
    {"analysis",
     "Array<CopyAnalysis>",
     kRequired,
     {" Analysis of the draft (recomputed on every `get_optimizer`)."}},
    {"currentAnalysis",
     "Array<CopyAnalysis>",
     kRequired,
     {" Analysis of the live listing's copy, for comparison."}},
};

constexpr Field kOptimizerRunError[] = {
    {"kind", "OptimizerRunKind"},
    {"message", "string"},
    {"at", "string", kRequired, {" RFC 3339."}},
};

constexpr Field kLocaleFailure[] = {
    {"locale", "string"},
    {"reason", "string"},
};

constexpr Field kOptimizerState[] = {
    {"projectId", "string"},
    {"store", "Store"},
    {"step", "OptimizerStep"},
    {"mainLocale", "string | null"},
    {"mainMarket", "string | null", kRequired, {" Test market for the main locale."}},
    {"current", "Listing"},
    {"options", "Array<ListingOption>"},
    {"chosenOptionId", "string | null"},
    {"corePhrases", "Array<string>"},
    {"locales", "Array<LocaleDraft>"},
    {"stale", "boolean"},
    {"lastPublishedAt", "string | null"},
    {"lastPublishedVersion", "string | null"},
    {"rationale", "string | null"},
    {"copy",
     "ListingCopy",
     kRequired,
     {" Description / promotional text work (additive; empty by default)."}},
    {"lastError",
     "OptimizerRunError | null",
     kRequired,
     {" Why the last options / localization run failed (cleared by the next", " successful run)."}},
    {"failedLocales",
     "Array<LocaleFailure>",
     kRequired,
     {" Locales the last localization could not write; finish them with",
      " `optimizer.localize { remaining: true }`."}},
    {"localizeScope",
     "LocalizeScope",
     kRequired,
     {" Scope of the last localization run (\"Finish remaining\" reuses it)."}},
};

using P = ListingPatch;
constexpr Field kListingPatch[] = {
    field<&P::title>("title", "string", kOptional),
    field<&P::subtitle>("subtitle", "string", kOptional),
    field<&P::keywords>("keywords", "string", kOptional),
    field<&P::short_description>("shortDescription", "string", kOptional),
    field<&P::description>("description", "string", kOptional),
    field<&P::promotional_text>("promotionalText", "string", kOptional),
};

constexpr Declaration kOptimizerStateDeclarations[] = {
    record("PhraseDensity", kPhraseDensity),
    record("CopyAnalysis", kCopyAnalysis),
    record("ListingCopy", kListingCopy),
    enumeration("OptimizerStep", kOptimizerStepNames),
    enumeration("OptimizerRunKind", kOptimizerRunKindNames),
    record("OptimizerRunError", kOptimizerRunError),
    record("LocaleFailure", kLocaleFailure),
    record("OptimizerState", kOptimizerState),
    record("ListingPatch", kListingPatch),
};

}  // namespace

std::span<const Declaration> optimizer_state_declarations() {
  return kOptimizerStateDeclarations;
}

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ListingPatch>) {
  return reader_of<kListingPatch>("struct ListingPatch");
}

}  // namespace engine::api
