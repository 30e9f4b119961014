#pragma once

// The listing lint: one listing against its store's rules, as short texts in
// a fixed order. An empty result means the listing can be published as it
// is. Drafts that the AI writes for the optimizer pass the same lint.
#include <string>
#include <vector>

#include "ai/tasks/listing_draft.h"
#include "quor-core/metrics/listing.h"
#include "quor-core/text/generic_words.h"
#include "quor-core/vocab.h"

namespace engine::workflows::optimizer {

// Lengths and fields the store lacks, the App Store keyword field's commas
// and repeated words (those not `generic`), platform and store names, then
// Google Play's promotional claims in the title.
std::vector<std::string> lint_listing(quor_core::Store store, const quor_core::Listing& listing,
                                      const quor_core::GenericWords& generic);

// The check of the drafts the AI writes (compose options, a localised
// listing): the lint of the draft made into a listing of `locale` for the
// store. Keeps its own copy of the locale; `generic` must outlive the check.
ai::tasks::DraftCheck lint_locale_listing(std::string locale,
                                          const quor_core::GenericWords& generic);

}  // namespace engine::workflows::optimizer
