#pragma once

// The user's hand on the locale drafts: editing a draft's texts, picking
// which measured candidate stands for a core phrase, and clearing the whole
// optimizer work of a project. Each returns the project's id.
#include <cstdint>
#include <expected>
#include <string_view>

#include "engine/api/action_records.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/metrics/listing.h"

namespace engine::workflows::optimizer {

// The listing with the patch applied: a field the patch leaves out keeps
// its value, a blank one clears it, any other text is taken as sent. The
// locale stays the listing's.
quor_core::Listing merge_listing_patch(const api::ListingPatch& patch, quor_core::Listing listing);

// Patches the draft of `locale` (matched ignoring ASCII case, not trimmed)
// and marks it edited. not_found "locale <locale> not found".
std::expected<std::int64_t, ApiError> optimizer_locale_set(const Engine& engine,
                                                           std::string_view project_id,
                                                           std::string_view locale,
                                                           const api::ListingPatch& fields);

// Picks the candidate `phrase` (exact) of the core phrase `keyword`
// (ignoring ASCII case) in the draft of `locale`, and marks the draft stale:
// its listing still holds the earlier pick. not_found for a missing
// "locale", "core phrase" or "candidate".
std::expected<std::int64_t, ApiError> optimizer_locale_pick(const Engine& engine,
                                                            std::string_view project_id,
                                                            std::string_view locale,
                                                            std::string_view keyword,
                                                            std::string_view phrase);

// Deletes the project's stored document, so the next load starts afresh.
// Nothing to delete is no error; announces nothing itself.
std::expected<std::int64_t, ApiError> optimizer_clear(const Engine& engine,
                                                      std::string_view project_id);

}  // namespace engine::workflows::optimizer
