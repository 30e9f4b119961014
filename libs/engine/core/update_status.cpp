#include "engine/core/update_status.h"

#include <nlohmann/json.hpp>

#include "engine/api/record_enums.h"
#include "engine/base/json_writers.h"

namespace engine {

std::string_view to_text(UpdateState state) {
  return api::kUpdateStateNames[static_cast<std::size_t>(state)];
}

UpdateStatus UpdateStatus::idle(std::string current) {
  UpdateStatus status;
  status.current = std::move(current);
  return status;
}

nlohmann::json to_json(const UpdateStatus& status) {
  return {
      {"state", to_text(status.state)},       {"current", status.current},
      {"latest", or_null(status.latest)},     {"notes", or_null(status.notes)},
      {"progress", or_null(status.progress)}, {"error", or_null(status.error)},
  };
}

}  // namespace engine
