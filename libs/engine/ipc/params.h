#pragma once

// The parameters of bridge command methods: members of the request's params
// object, all required. A failure is invalid_input "param \"<name>\": "
// followed by the reader's text.
#include <expected>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/action.h"
#include "engine/api_error.h"

namespace engine::ipc {

// The member `name` of `params` read as T; a missing member, or params that
// are no object, read as null. T is std::string (a JSON string, taken as
// sent, empty or not), quor_core::Store, quor_core::AssistantScope,
// quor_core::ImportFormat or api::ExportFormat (a name, or an object whose one key
// is the name).
template <typename T>
std::expected<T, ApiError> read_param(const nlohmann::json& params, std::string_view name);

// "action": an Action object.
std::expected<api::Action, ApiError> action_param(const nlohmann::json& params);

}  // namespace engine::ipc
