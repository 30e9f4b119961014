#pragma once

// The user's edits of the listing options: adding an own listing as an
// option, editing one, removing one, and choosing one with its core
// phrases; and the scoring that drafted and own options share, so the two
// compare. Each edit is one editing transaction (doc_edit.h) and returns
// the project's id.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/workflows/optimizer/optimizer_doc.h"
#include "quor-core/metrics/listing.h"
#include "quor-core/vocab.h"

namespace engine::workflows::optimizer {

// How one listing stands over the measured phrases.
struct OptionMetrics {
  std::vector<OptionPhrase> phrases;  // one per measured phrase, in its order
  double reach = 0;                   // the sum of the phrases' coverage values
  double difficulty = 0;              // mean over the covered phrases; 0 when none
};

// Only phrases with both a volume and a difficulty count; the others are
// listed as covered by none.
OptionMetrics option_phrase_metrics(quor_core::Store store, const quor_core::Listing& listing,
                                    std::span<const PhraseMetric> measured);

// A complete option for `listing`, against the document's store, measured
// phrases and current listing, linted with `generic` words. Takes the next
// option number from the document ("opt-3"; the label "Option 3" when none
// is given). Never fails.
ListingOption score_listing_option(OptimizerDoc& doc, const quor_core::GenericWords& generic,
                                   quor_core::Listing listing, std::optional<std::string> label,
                                   std::string rationale, bool custom);

// The listing, put in the main locale, becomes a custom option at the end;
// a document no run has started takes the main locale and market of the
// project's main market first. An idle optimizer moves to options. No check of the texts: what is
// wrong shows in the option's problems.
std::expected<std::int64_t, ApiError> optimizer_option_add(const Engine& engine,
                                                           std::string_view project_id,
                                                           const quor_core::Listing& listing,
                                                           const std::optional<std::string>& label);

// Rescores the option with the new listing in its place, keeping its id,
// label, rationale and flags. Editing the chosen option marks the locale
// drafts stale. not_found "option <id> not found".
std::expected<std::int64_t, ApiError> optimizer_option_update(const Engine& engine,
                                                              std::string_view project_id,
                                                              std::string_view option_id,
                                                              const quor_core::Listing& listing);

// Drops the option (no such option is no error); dropping the chosen one
// takes the choice back to the options step.
std::expected<std::int64_t, ApiError> optimizer_option_remove(const Engine& engine,
                                                              std::string_view project_id,
                                                              std::string_view option_id);

// Chooses the option with 1 to 4 core phrases (normalised, blank ones
// dropped; checked before the database is touched). A changed choice marks
// the locale drafts stale.
std::expected<std::int64_t, ApiError> optimizer_choose(const Engine& engine,
                                                       std::string_view project_id,
                                                       std::string_view option_id,
                                                       std::span<const std::string> core_phrases);

}  // namespace engine::workflows::optimizer
