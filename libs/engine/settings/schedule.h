#pragma once

// The settings' and actions' Schedule and the storage layer's CheckSchedule
// have the same six names in the same order; they convert name for name.
#include "engine/api/action_enums.h"
#include "storage/repos/projects.h"

namespace engine::settings {

inline api::Schedule to_schedule(storage::repos::CheckSchedule schedule) {
  return static_cast<api::Schedule>(schedule);
}

inline storage::repos::CheckSchedule to_check_schedule(api::Schedule schedule) {
  return static_cast<storage::repos::CheckSchedule>(schedule);
}

}  // namespace engine::settings
