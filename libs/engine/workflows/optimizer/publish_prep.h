#pragma once

// What a publish sends and what the document keeps of it: the listings
// taken from the optimizer document, the summary an agent's publish shows
// the user, the long-copy fields a store has, the merge of a published
// listing over the stored one, and the record of a finished publish.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/core/publish_summary.h"
#include "engine/workflows/optimizer/copy_analysis.h"
#include "engine/workflows/optimizer/optimizer_doc.h"
#include "quor-core/metrics/listing.h"
#include "quor-core/time.h"
#include "storage/repos/projects.h"

namespace engine::workflows::optimizer {

// The chosen option's short texts in the main locale, with the draft copy
// that is marked for publishing (never promotional text on Google Play),
// then the listing of every draft that is ready or edited, in document
// order, each locale once (trimmed, ignoring ASCII case; the main locale's
// own listing first). invalid_input "choose an option first" without a
// chosen option.
std::expected<std::vector<quor_core::Listing>, ApiError> optimizer_publish_listings(
    const OptimizerDoc& doc);

// The summary of publishing `listings` of the project: their locales in
// order, the fields they hold in order of first appearance, the version
// trimmed (none when not given or blank).
PublishSummary build_publish_summary(const storage::repos::Project& project,
                                     const std::optional<std::string>& version,
                                     std::span<const quor_core::Listing> listings);

// The store's long-copy fields among those requested, in the store's order
// and each once; none or an empty list means all of them. A field the store
// lacks fails: "Google listings have no promotional text".
std::expected<std::vector<CopyField>, ApiError> resolve_copy_fields(
    quor_core::Store store, const std::optional<std::vector<CopyField>>& requested);

// The overlay's locale, and each text the overlay holds (an empty one
// included), else the base's.
quor_core::Listing overlay_listing(const quor_core::Listing& base,
                                   const quor_core::Listing& overlay);

// Keeps when the publish ran (RFC 3339, whole seconds), its version (none
// clears an earlier one) and its report in the document, in one editing
// transaction.
std::expected<void, ApiError> record_publish_outcome(const Engine& engine, std::int64_t project_id,
                                                     quor_core::TimePoint published_at,
                                                     std::optional<std::string> version,
                                                     const nlohmann::json& report);

}  // namespace engine::workflows::optimizer
