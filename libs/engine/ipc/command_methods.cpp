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

using commands::ArgKind;
using commands::ArgSpec;
using MethodResult = std::expected<MethodReply, ApiError>;

// The commands of the table the bridge serves, in the order the methods
// reply lists them: all but those only the page calls.
constexpr std::string_view kCommandMethodNames[] = {
    "get_snapshot",   "get_board",    "get_term",         "get_optimizer", "list_markets",
    "search_store",   "console_apps", "console_accounts", "ai_status",     "popularity_status",
    "next_version",   "list_alerts",  "mcp_clients",      "get_assistant", "update_status",
    "import_preview", "export_data",  "dispatch",
};

// An agent's calls come over the bridge.
constexpr bool kFromAgent = true;

bool is_enumeration(ArgKind kind) {
  switch (kind) {
    case ArgKind::Store:
    case ArgKind::AssistantScope:
    case ArgKind::ImportFormat:
    case ArgKind::ExportFormat:
    case ArgKind::LocalizeScope:
      return true;
    case ArgKind::Text:
    case ArgKind::Action:
    case ArgKind::Flag:
    case ArgKind::Count:
    case ArgKind::TextList:
      break;
  }
  return false;
}

// The bridge reads a method's enumeration parameters before the others,
// which follow in the command's order: the order in which its clients meet
// the failures. The first failure is the reply.
std::expected<commands::CommandArgs, ApiError> read_params(const commands::Command& command,
                                                           const nlohmann::json& params) {
  commands::CommandArgs args;
  for (const bool enumerations : {true, false}) {
    for (const ArgSpec& spec : command.args) {
      if (is_enumeration(spec.kind) == enumerations)
        args.set(spec.name, TRY(read_param(params, spec)));
    }
  }
  return args;
}

// The command of the table that the bridge serves as `method`, or null.
const commands::Command* served_command(std::string_view method) {
  if (std::ranges::find(kCommandMethodNames, method) == std::end(kCommandMethodNames)) {
    return nullptr;
  }
  return commands::find_command(method);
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

std::span<const std::string_view> command_method_names() {
  return kCommandMethodNames;
}

MethodResult run_bridge_method(const Engine& engine, std::string_view method,
                               const nlohmann::json& params, std::stop_token stop) {
  if (const commands::Command* command = served_command(method)) {
    return run_command_method(engine, *command, params, stop);
  }
  if (method.find('.') != std::string_view::npos) {
    return run_action_method(engine, method, params, stop);
  }
  return std::unexpected(
      ApiError(ErrorCode::NotFound, fmt::format("unknown method \"{}\"", method)));
}

}  // namespace engine::ipc
