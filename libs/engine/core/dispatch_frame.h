#pragma once

// The frame every command arm runs in. An arm parses the ids its action
// carries (before it writes anything), takes the database lock once per
// storage step (db_call.h; never across a wait), and yields what it changed
// or one ApiError. The frame's tail then tells every listener which
// projects changed; a failed arm broadcasts nothing, even when an earlier
// step of it already wrote.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/core/engine.h"

namespace engine {

// What a successful arm changed.
class ArmChanges {
 public:
  // The project the action names (or that owns the keyword it names).
  static ArmChanges of_project(std::int64_t project_id) { return ArmChanges(project_id, true); }
  // No particular project: listeners refetch everything.
  static ArmChanges no_project() { return ArmChanges(std::nullopt, true); }
  // Nothing to announce (an import preview).
  static ArmChanges silent() { return ArmChanges(std::nullopt, false); }

  std::optional<std::int64_t> project_id() const { return project_id_; }
  bool announced() const { return announced_; }

 private:
  ArmChanges(std::optional<std::int64_t> project_id, bool announced)
      : project_id_(project_id), announced_(announced) {}

  std::optional<std::int64_t> project_id_;
  bool announced_;
};

using ArmResult = std::expected<ArmChanges, ApiError>;

// The result of a handler that yields the project it changed.
ArmResult changed_project(std::expected<std::int64_t, ApiError> project_id);
// The result of a handler whose change is tied to no particular project.
ArmResult changed_no_project(std::expected<void, ApiError> done);

// The tail of every arm: on success broadcasts StateChanged with the arm's
// project (or with no ids), unless the arm is silent; on failure returns
// the error unchanged and broadcasts nothing.
std::expected<void, ApiError> finish_arm(const Engine& engine, ArmResult result);

// The answer of an arm whose subsystem this build does not have yet:
// "unsupported", naming the action's tag.
ApiError unsupported_action(std::string_view tag);

// The start of every non-system entry: takes the bundle in force, which the
// entry works with to the end.
std::shared_ptr<const AssetBundle> enter_with_bundle(const Engine& engine);

}  // namespace engine
