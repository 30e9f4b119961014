// Optimizer listing options and locale drafts.
#include "engine/api/action_enums.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/record_enums.h"

namespace engine::api {
namespace {

constexpr Field kOptionPhrase[] = {
    {"phrase", "string"},
    {"volume", "number | null"},
    {"difficulty", "number | null"},
    {"popularity", "number | null"},
    {"rank", "number | null"},
    {"coveredBy", "CoverageField"},
};

constexpr Field kListingOption[] = {
    {"id", "string"},
    {"label", "string"},
    {"recommended", "boolean"},
    {"custom", "boolean"},
    {"listing", "Listing"},
    {"reach", "number"},
    {"difficulty", "number"},
    {"reachDelta", "number"},
    {"difficultyDelta", "number"},
    {"rationale", "string"},
    {"phrases", "Array<OptionPhrase>"},
    {"problems",
     "Array<string>",
     kRequired,
     {" quor-core validation problems (empty = publishable)."}},
};

constexpr Field kLocaleCandidate[] = {
    {"phrase", "string"},
    {"volume", "number | null"},
    {"difficulty", "number | null"},
    {"rank", "number | null"},
    {"score",
     "number | null",
     kRequired,
     {" Localization score; `None` when the candidate could not be measured",
      " (no volume or difficulty) — such candidates are never picked."}},
    {"picked", "boolean"},
};

constexpr Field kLocaleCandidates[] = {
    {"keyword", "string", kRequired, {" Core phrase (main locale) these candidates translate."}},
    {"options", "Array<LocaleCandidate>"},
};

constexpr Field kLocaleMetrics[] = {
    {"current",
     "Listing | null",
     kRequired,
     {" Live listing for this locale; `None` = the locale is new in the store."}},
    {"reach",
     "number | null",
     kRequired,
     {" Reach of the draft over the measured candidates (`None`: nothing",
      " measured in the test market)."}},
    {"currentReach",
     "number | null",
     kRequired,
     {" Reach of the live listing over the same phrases (0 for a new locale)."}},
    {"reachDelta", "number | null", kRequired, {" `reach - currentReach`."}},
    {"changes",
     "number",
     kRequired,
     {" Text fields that differ from the live listing plus keyword-field",
      " entries added or removed (a new locale counts everything it fills)."}},
    {"changedFields",
     "Array<string>",
     kRequired,
     {" Fields (store field names) whose text differs from the live listing."}},
    {"keywordsAdded", "Array<string>"},
    {"keywordsRemoved", "Array<string>"},
};

constexpr Field kLocaleDraft[] = {
    {"locale", "string"},
    {"market", "string", kRequired, {" Test market (country) the candidates were measured in."}},
    {"listing", "Listing"},
    {"candidates", "Array<LocaleCandidates>"},
    {"status", "LocaleStatus"},
    {"stale", "boolean"},
    {"notes", "string | null"},
    {"metrics",
     "LocaleMetrics",
     kRequired,
     {" Computed on every `get_optimizer` from the stored live listings and",
      " the measured candidates (not meaningful in the persisted blob)."}},
};

constexpr Declaration kOptimizerOptionsDeclarations[] = {
    enumeration("CoverageField", kCoverageFieldNames),
    record("OptionPhrase", kOptionPhrase),
    record("ListingOption", kListingOption),
    record("LocaleCandidate", kLocaleCandidate),
    record("LocaleCandidates", kLocaleCandidates),
    enumeration("LocaleStatus", kLocaleStatusNames),
    record("LocaleMetrics", kLocaleMetrics),
    record("LocaleDraft", kLocaleDraft),
    enumeration("CopyField", kCopyFieldNames),
};

}  // namespace

std::span<const Declaration> optimizer_option_declarations() {
  return kOptimizerOptionsDeclarations;
}

}  // namespace engine::api
