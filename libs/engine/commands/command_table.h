#pragma once

// The program's commands by name: the one registry behind the desktop's
// page commands and their permissions, the bridge's command methods and the
// CommandMap of the API declaration text. A row says what a command is
// called, who may call it (the page, the bridge or both), which arguments
// it takes, what it answers and which engine operation answers it; a host
// command is answered by the desktop shell itself, which supplies its body.
// How a transport decodes the arguments of a call, and words a value of
// the wrong kind, stays with the transport; the checks of what they hold
// are the engine's (CommandArgs::add). A new command is a new row.
#include <cstdint>
#include <expected>
#include <span>
#include <stop_token>
#include <string_view>
#include <variant>
#include <vector>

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

// Who reaches a command: the page through the desktop shell, AI agents
// through the bridge's methods, or both.
struct Transports {
  bool page = false;
  // A bridge method's place in the bridge's `methods` reply, from 1; 0 when
  // the bridge does not serve the command. That list has an order of its
  // own, older than the table's, and its clients see it.
  std::uint8_t bridge_place = 0;
};

struct Command {
  std::string_view name;
  Transports transports;
  std::span<const ArgSpec> args;  // in the order the declaration lists them
  std::string_view result;        // the result's type in the declaration text
  CommandCall call = nullptr;     // every command but the host's has one
  // Answered by the desktop shell (files, links, dialogs, the window): no
  // engine operation, called by the page only and left out of the
  // declaration's CommandMap.
  bool host = false;
};

// Every command: the engine's in the declaration's order, then the host's.
std::span<const Command> command_table();

// The command called `name` (compared byte for byte) that the page may
// call, or null.
const Command* find_page_command(std::string_view name);

// The command the bridge serves as the method `name`, or null.
const Command* find_bridge_command(std::string_view name);

// The bridge's command methods in the order of its `methods` reply.
std::span<const std::string_view> bridge_method_names();

// Runs `command` with the arguments a transport read. A transport that
// left out a required argument gets an internal error, never a call.
CommandReply run_command(const Engine& engine, const Command& command, const CommandArgs& args,
                         const Caller& caller);

}  // namespace engine::commands
