#pragma once

// The engine's commands by name: the one table behind the bridge's command
// methods, the desktop's page commands and the CommandMap of the API
// declaration text. A row says what a command is called, which arguments
// it takes, what it answers and which engine operation answers it; how a
// transport reads the arguments of a call, and words what is wrong with
// them, stays with the transport.
#include <expected>
#include <span>
#include <stop_token>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/api_error.h"
#include "engine/base/json_text.h"
#include "engine/commands/command_args.h"
#include "engine/core/engine.h"

namespace engine::commands {

// Who calls, as the engine tells them apart.
struct Caller {
  bool agent = false;    // an AI agent over the bridge, not the user in the page
  std::stop_token stop;  // ends a wait of the command early
};

// A command's result: a value, or the JSON text of one that a writer
// produced without building the value (the board).
using CommandResult = std::variant<nlohmann::json, JsonText>;
using CommandReply = std::expected<CommandResult, ApiError>;
// Runs the engine operation and writes its result as the command's JSON.
using CommandCall = CommandReply (*)(const Engine& engine, const CommandArgs& args,
                                     const Caller& caller);

struct Command {
  std::string_view name;
  std::span<const ArgSpec> args;  // in the order the declaration lists them
  std::string_view result;        // the result's type in the declaration text
  CommandCall call = nullptr;     // null while the engine operation is still to come
};

// Every command, in the declaration's order.
std::span<const Command> command_table();

// The command called `name` (compared byte for byte), or null.
const Command* find_command(std::string_view name);

// Runs `command` with the arguments a transport read: "unsupported" while
// its engine operation is still to come. A transport that left out a
// required argument gets an internal error, never a call.
CommandReply run_command(const Engine& engine, const Command& command, const CommandArgs& args,
                         const Caller& caller);

}  // namespace engine::commands
