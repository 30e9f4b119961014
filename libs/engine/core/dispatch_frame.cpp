/*
 * Turns handler results into ArmResult values and ends each arm by broadcasting the changed
 * project. A failure passes its ApiError through untouched, and a silent success sends no event.
 */
#include "engine/core/dispatch_frame.h"

#include <fmt/format.h>

#include <span>

namespace engine {

ArmResult changed_project(std::expected<std::int64_t, ApiError> project_id) {
  if (!project_id) return std::unexpected(std::move(project_id).error());
  return ArmChanges::of_project(*project_id);
}

ArmResult changed_no_project(std::expected<void, ApiError> done) {
  if (!done) return std::unexpected(std::move(done).error());
  return ArmChanges::no_project();
}

std::expected<void, ApiError> finish_arm(const Engine& engine, ArmResult result) {
  if (!result) return std::unexpected(std::move(result).error());
  // Silent arms, such as an import preview, end here with success and no StateChanged.
  if (!result->announced()) return {};
  emit_project_changed(engine, result->project_id());
  return {};
}

ApiError unsupported_action(std::string_view tag) {
  return ApiError(ErrorCode::Unsupported,
                  fmt::format("\"{}\" is not supported in this build yet", tag));
}

std::shared_ptr<const AssetBundle> enter_with_bundle(const Engine& engine) {
  return engine.asset_bundle();
}

}  // namespace engine
