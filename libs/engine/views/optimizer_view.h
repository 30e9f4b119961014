#pragma once

// The optimizer as the page's listing studio and the bridge read it: the
// stored state, with what depends on the live store listings and on the
// measured phrases computed afresh on every read and never saved:
//   - each locale draft's comparison with the live listing of its locale;
//   - the long-copy analyses of the draft and of the live copy, and the
//     phrases they are measured against;
//   - for an optimizer that has not started, the live listing of the
//     project's main market as its current listing.
#include <expected>
#include <span>
#include <string_view>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/workflows/optimizer/optimizer_doc.h"
#include "quor-core/metrics/listing.h"
#include "quor-core/vocab.h"

namespace engine::views {

// Reads the document, the project's live listings and (for the filling)
// the project, each under the lock for that one read. Fails as the id
// parse (name "project"), the load or a read fails; a main market the
// store does not have fails the filling.
std::expected<workflows::optimizer::OptimizerState, ApiError> get_optimizer(
    const Engine& engine, std::string_view project_id);

// The draft against `live`, the project's live listings: the first whose
// trimmed locale matches the draft's ignoring ASCII case is the draft's
// live listing. A pending draft gets that listing and nothing else.
workflows::optimizer::LocaleMetrics locale_metrics(quor_core::Store store,
                                                   const workflows::optimizer::LocaleDraft& draft,
                                                   std::span<const quor_core::Listing> live);

}  // namespace engine::views
