#include "engine/ipc/command_methods.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "engine/api/action_reader.h"
#include "engine/commands/command_table.h"
#include "engine/dispatch/dispatch.h"
#include "engine/ipc/params.h"
#include "quor-core/try.h"

namespace engine::ipc {
namespace {

using commands::ArgSpec;
using MethodResult = std::expected<MethodReply, ApiError>;

// An agent's calls come over the bridge.
constexpr bool kFromAgent = true;

// The bridge reads a method's enumeration parameters before the others,
// which follow in the command's order: the order in which its clients meet
// the failures. The first failure is the reply.
std::expected<commands::CommandArgs, ApiError> read_params(const commands::Command& command,
                                                           const nlohmann::json& params) {
  commands::CommandArgs args;
  for (const bool enumerations : {true, false}) {
    for (const ArgSpec& spec : command.args) {
      if (commands::is_enumeration(spec.kind) == enumerations)
        TRY(args.add(spec, TRY(read_param(params, spec))));
    }
  }
  return args;
}

MethodResult run_command_method(const Engine& engine, const commands::Command& command,
                                const nlohmann::json& params, std::stop_token stop) {
  const commands::CommandArgs args = TRY(read_params(command, params));
  return commands::run_command(engine, command, args, {.agent = kFromAgent, .stop = stop});
}

// A method named by an action's tag: the params object holds the action's
// fields (a "type" member among them is ignored: the name is the tag).
MethodResult run_action_method(const Engine& engine, std::string_view tag,
                               const nlohmann::json& params, std::stop_token stop) {
  if (!params.is_null() && !params.is_object()) {
    return std::unexpected(ApiError::invalid_input("params must be an object"));
  }
  auto action = api::read_action_fields(tag, params.is_null() ? nlohmann::json::object() : params);
  if (!action) {
    return std::unexpected(ApiError::invalid_input(fmt::format("{}: {}", tag, action.error())));
  }
  TRY(dispatch_action(engine, *std::move(action), kFromAgent, stop));
  return nlohmann::json(nullptr);
}

}  // namespace

MethodResult run_bridge_method(const Engine& engine, std::string_view method,
                               const nlohmann::json& params, std::stop_token stop) {
  if (const commands::Command* command = commands::find_bridge_command(method)) {
    return run_command_method(engine, *command, params, stop);
  }
  if (method.find('.') != std::string_view::npos) {
    return run_action_method(engine, method, params, stop);
  }
  return std::unexpected(
      ApiError(ErrorCode::NotFound, fmt::format("unknown method \"{}\"", method)));
}

bool stays_local(std::string_view method) {
  static constexpr std::array<std::string_view, 13> kLocal = {
      "methods",        "get_snapshot", "get_board",     "get_term",      "get_optimizer",
      "list_markets",   "list_alerts",  "get_assistant", "update_status", "console_accounts",
      "import_preview", "export_data",  "mcp_clients"};
  return std::ranges::find(kLocal, method) != kLocal.end();
}

}  // namespace engine::ipc
