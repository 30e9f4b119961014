#pragma once

// A project's creative draft: the captions over its store screenshots and
// the three texts of one in-app event (promotional content on Google Play),
// within the limits of the project's store.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/tasks/creative.h"
#include "engine/api/action_records.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/json/record.h"

namespace engine::workflows::creative {

using ai::tasks::CreativeLimits;
using api::CreativeEvent;

struct CreativeDraft {
  std::vector<std::string> captions;  // empty texts kept at their places
  CreativeEvent event;
  std::optional<std::string> rationale;   // of the last AI generation
  std::optional<std::string> updated_at;  // RFC 3339 UTC, whole seconds

  friend bool operator==(const CreativeDraft&, const CreativeDraft&) = default;
};

// Read leniently: an object or the array of the four members, a missing
// member empty; a value that does not fit is the empty draft.
std::expected<CreativeDraft, ApiError> load_creative_draft(const Engine& engine,
                                                           std::int64_t project_id);

// Stamps updatedAt with now and replaces the stored draft.
std::expected<void, ApiError> store_creative_draft(const Engine& engine, std::int64_t project_id,
                                                   CreativeDraft draft);

// creative.save: the texts trimmed and checked against the store's limits
// (the first problem fails invalid_input); the last rationale is kept.
std::expected<std::int64_t, ApiError> save_creative_edit(const Engine& engine,
                                                         std::string_view project_id,
                                                         std::vector<std::string> captions,
                                                         CreativeEvent event);

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<CreativeDraft>);

}  // namespace engine::workflows::creative
