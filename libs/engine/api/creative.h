#pragma once

// A project's creative draft as the page reads it: the draft's captions and
// in-app event with the project's id, its store and the store's limits,
// written from its field table (records_estimates.cpp) in declared order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ai/tasks/creative.h"
#include "engine/api/action_records.h"
#include "quor-core/vocab.h"

namespace engine::api {

struct CreativeDraftReply {
  std::int64_t project_id = 0;
  quor_core::Store store = quor_core::Store::Apple;
  std::vector<std::string> captions;  // empty texts kept at their places
  CreativeEvent event;
  ai::tasks::CreativeLimits limits;
  std::optional<std::string> rationale;   // of the last AI generation
  std::optional<std::string> updated_at;  // RFC 3339 UTC, whole seconds
};

nlohmann::ordered_json to_value(const CreativeDraftReply& reply);

}  // namespace engine::api
