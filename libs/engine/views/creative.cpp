#include "engine/views/creative.h"

#include <string>

#include "engine/core/db_reads.h"
#include "engine/workflows/creative/draft.h"
#include "quor-core/try.h"

namespace engine::views {
namespace {

nlohmann::ordered_json optional_text(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::expected<nlohmann::ordered_json, ApiError> get_creative(const Engine& engine,
                                                             std::string_view project_id) {
  const storage::repos::Project project = TRY(load_project_arg(engine, project_id));
  const workflows::creative::CreativeDraft draft =
      TRY(workflows::creative::load_creative_draft(engine, project.id));
  const ai::tasks::CreativeLimits limits = ai::tasks::creative_limits(project.store);
  nlohmann::ordered_json out;
  out["projectId"] = std::to_string(project.id);
  out["store"] = quor_core::to_text(project.store);
  out["captions"] = draft.captions;
  out["event"] = api::to_ordered_value(draft.event);
  nlohmann::ordered_json limit_values;
  limit_values["captions"] = limits.captions;
  limit_values["caption"] = limits.caption;
  limit_values["eventName"] = limits.event_name;
  limit_values["eventShort"] = limits.event_short;
  limit_values["eventLong"] = limits.event_long;
  out["limits"] = std::move(limit_values);
  out["rationale"] = optional_text(draft.rationale);
  out["updatedAt"] = optional_text(draft.updated_at);
  return out;
}

}  // namespace engine::views
