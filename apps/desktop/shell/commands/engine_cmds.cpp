#include "shell/commands/engine_cmds.h"

#include <variant>

#include <nlohmann/json.hpp>

#include "engine/api/action_integrations.h"
#include "engine/core/dispatch_frame.h"
#include "quor-core/log.h"
#include "quor-core/try.h"
#include "shell/bootstrap.h"
#include "shell/commands/page_args.h"

namespace vantorium_desktop_lib::commands {
namespace {

using engine::ApiError;
using engine::ErrorCode;
using engine::commands::CommandArgs;

constexpr std::string_view kCommandsLog = "vantorium_desktop_lib::commands::engine_cmds";

// Searches from the page are cut at this many characters.
constexpr std::size_t kSearchTermLimit = 300;

std::expected<void, ApiError> check_mcp_install(const DesktopState& state) {
  if (!state.engine().config().home_dir) {
    return std::unexpected(ApiError(ErrorCode::Unsupported, "home directory unknown"));
  }
  if (!locate_mcp_bridge()) {
    return std::unexpected(ApiError(ErrorCode::Unsupported,
                                    "the MCP bridge (vantorium-mcp) is not bundled in this build"));
  }
  return {};
}

}  // namespace

CommandResult run_engine_command(const DesktopState& state, std::string_view name,
                                 const CommandArgs& args, std::stop_token stop) {
  const engine::commands::Command* command = engine::commands::find_command(name);
  if (!command) return std::unexpected(engine::unsupported_action(name));
  return engine::commands::run_command(state.engine(), *command, args,
                                       {.agent = false, .stop = std::move(stop)});
}

CommandResult get_snapshot(const DesktopState& state, const nlohmann::json&, std::stop_token stop) {
  quor_core::log::debug(kCommandsLog, "ipc get_snapshot");
  return run_engine_command(state, "get_snapshot", {}, std::move(stop));
}

CommandResult get_board(const DesktopState& state, const nlohmann::json& args,
                        std::stop_token stop) {
  CommandArgs read;
  read.set("projectId", TRY(id_arg("projectId", arg_value(args, "projectId"))));
  return run_engine_command(state, "get_board", read, std::move(stop));
}

CommandResult get_term(const DesktopState& state, const nlohmann::json& args,
                       std::stop_token stop) {
  CommandArgs read;
  read.set("projectId", TRY(id_arg("projectId", arg_value(args, "projectId"))));
  read.set("keywordId", TRY(id_arg("keywordId", arg_value(args, "keywordId"))));
  read.set("market", TRY(country_arg("market", arg_value(args, "market"))));
  return run_engine_command(state, "get_term", read, std::move(stop));
}

CommandResult list_markets(const DesktopState& state, const nlohmann::json& args,
                           std::stop_token stop) {
  CommandArgs read;
  read.set("store", TRY(store_arg(arg_value(args, "store"))));
  return run_engine_command(state, "list_markets", read, std::move(stop));
}

CommandResult search_store(const DesktopState& state, const nlohmann::json& args,
                           std::stop_token stop) {
  CommandArgs read;
  read.set("store", TRY(store_arg(arg_value(args, "store"))));
  read.set("term", TRY(text_arg("term", arg_value(args, "term"), kSearchTermLimit)));
  read.set("country", TRY(country_arg("country", arg_value(args, "country"))));
  return run_engine_command(state, "search_store", read, std::move(stop));
}

CommandResult check_estimate(const DesktopState& state, const nlohmann::json& args,
                             std::stop_token stop) {
  CommandArgs read;
  if (auto markets = TRY(country_list_arg("markets", arg_value(args, "markets")))) {
    read.set("markets", *std::move(markets));
  }
  if (auto force = TRY(flag_arg("force", arg_value(args, "force")))) read.set("force", *force);
  read.set("projectId", TRY(id_arg("projectId", arg_value(args, "projectId"))));
  return run_engine_command(state, "check_estimate", read, std::move(stop));
}

CommandResult dispatch(const DesktopState& state, const nlohmann::json& args,
                       std::stop_token stop) {
  engine::api::Action action = TRY(action_arg(arg_value(args, "action")));
  if (std::holds_alternative<engine::api::McpInstall>(action)) TRY(check_mcp_install(state));
  CommandArgs read;
  read.set("action", std::move(action));
  return run_engine_command(state, "dispatch", read, std::move(stop));
}

}  // namespace vantorium_desktop_lib::commands
