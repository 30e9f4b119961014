#pragma once

// Long copy (a description or a promotional text) measured against the
// phrases the listing should rank for: counts, how often each phrase occurs
// and how much of the text it takes, keyword stuffing, coverage, and the
// warnings shown to the user.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/action_enums.h"
#include "engine/api/optimizer_records.h"
#include "engine/base/api_error.h"
#include "quor-core/vocab.h"

namespace engine::workflows::optimizer {

using api::CopyAnalysis;
using api::CopyField;
using api::PhraseDensity;
using api::to_value;

// The field's limit in characters: 4000 for the description, 170 for the
// promotional text.
std::uint32_t copy_field_limit(CopyField field);

// How messages name the field: Google Play calls its description the full
// description.
std::string_view copy_field_label(quor_core::Store store, CopyField field);

// The long-copy fields of the store's listings, in order: the App Store's
// description and promotional text, Google Play's description.
std::span<const CopyField> store_copy_fields(quor_core::Store store);

// "the {label} is {chars} characters (max {limit})".
std::string copy_too_long_text(quor_core::Store store, CopyField field, std::size_t chars);

// invalid_input "{store} listings have no {label}", with the store's
// display name: "Google listings have no promotional text".
ApiError copy_field_not_in_store(quor_core::Store store, CopyField field);

// Phrases match by whole folded words, without overlapping. A phrase is
// stuffed at 7 occurrences, or at 2 when it takes more than 3 % of the
// words. Warnings, in order: a blank text, over the limit, each stuffed
// phrase, then (Google Play's description only) each missing phrase.
CopyAnalysis analyze_copy_field(quor_core::Store store, CopyField field, std::string_view text,
                                std::span<const std::string> targets);

}  // namespace engine::workflows::optimizer
