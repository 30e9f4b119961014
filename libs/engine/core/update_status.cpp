/*
 * Indexes the API name table by the state's enum value and leaves the JSON form to the API
 * record's own conversion.
 */
#include "engine/core/update_status.h"

#include <nlohmann/json.hpp>

#include "engine/api/record_enums.h"

namespace engine {

std::string_view to_text(UpdateState state) {
  return api::kUpdateStateNames[static_cast<std::size_t>(state)];
}

nlohmann::json to_json(const UpdateStatus& status) {
  return api::to_value(status);
}

}  // namespace engine
