#pragma once

// The parameters of bridge command methods: members of the request's params
// object, all required. A failure is invalid_input "param \"<name>\": "
// followed by the reader's text.
#include <expected>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/api_error.h"
#include "engine/commands/command_args.h"

namespace engine::ipc {

// The member named by `spec` read as its kind; a missing member, or params
// that are no object, read as null. A text is a JSON string taken as sent,
// empty or not; an enumeration is a name, or an object whose one key is the
// name; an action is an Action object.
std::expected<commands::ArgValue, ApiError> read_param(const nlohmann::json& params,
                                                       const commands::ArgSpec& spec);

}  // namespace engine::ipc
