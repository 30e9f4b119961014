#pragma once

// The bridge's methods beyond its helpers: the command methods (the
// commands of the registry that the bridge serves, commands::
// bridge_method_names()) and action methods, whose name is an action's tag
// ("check.run") and whose params are that action's fields.
#include <expected>
#include <stop_token>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/api_error.h"
#include "engine/commands/command_table.h"
#include "engine/core/engine.h"
#include "engine/ipc/envelope.h"

namespace engine::ipc {

// A method's result: a value, or the text of one.
using MethodReply = commands::CommandResult;

// Runs `method` (compared byte for byte) with `params` (null when absent):
// a command method by name, any other name holding a '.' as an
// action method, anything else not_found "unknown method \"<name>\"".
std::expected<MethodReply, ApiError> run_bridge_method(const Engine& engine,
                                                       std::string_view method,
                                                       const nlohmann::json& params,
                                                       std::stop_token stop);

// True for the methods that only read or write the engine's own state (its
// database and data folder): they never wait on the network, an agent or
// the user. Every other method, dispatch and action methods included, may.
bool stays_local(std::string_view method);

}  // namespace engine::ipc
