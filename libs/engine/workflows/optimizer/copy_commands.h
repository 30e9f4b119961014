#pragma once

// The user's edit of the long-copy draft: the texts, whether each goes out
// with the next publish, and the phrases the copy is measured against. The
// analyses are not touched here; the optimizer's read recomputes them.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/action_optimizer_locales.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/workflows/optimizer/copy_analysis.h"

namespace engine::workflows::optimizer {

// The draft field's new text: none requested keeps `current`, a blank one
// clears it, any other is checked against the field's limit as sent and
// stored trimmed. Google Play has no promotional text.
std::expected<std::optional<std::string>, ApiError> merge_copy_text(
    quor_core::Store store, CopyField field, const std::optional<std::string>& requested,
    const std::optional<std::string>& current);

// Applies the action's members in one editing transaction (an absent one
// keeps the draft's); target phrases are normalised, blank and repeated
// ones dropped, and at most 8 kept. A refused member leaves the whole draft
// as it was.
std::expected<std::int64_t, ApiError> optimizer_copy_set(const Engine& engine,
                                                         const api::OptimizerCopySet& edit);

}  // namespace engine::workflows::optimizer
