#pragma once

// The program's self-update status, as the host reports it. Its JSON form is
// the payload of "updates://changed" and the bridge's update_status answer;
// the record and its one field table are the API's (api/update_status.h).
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/update_status.h"

namespace engine {

using api::UpdateState;
using api::UpdateStatus;

// Its name in api::kUpdateStateNames.
std::string_view to_text(UpdateState state);

// {state, current, latest, notes, progress, error}; absent values as null.
nlohmann::json to_json(const UpdateStatus& status);

}  // namespace engine
