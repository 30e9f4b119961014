#include "shell/commands/command_table.h"

#include <utility>
#include <variant>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/dispatch_frame.h"
#include "shell/commands/ai_status.h"
#include "shell/commands/app_info.h"
#include "shell/commands/engine_cmds.h"
#include "shell/commands/open_external.h"
#include "shell/commands/pick_import_file.h"
#include "shell/commands/popularity_status.h"
#include "shell/commands/reveal_path.h"

namespace vantorium_desktop_lib {
namespace {

constexpr Command kCommands[] = {
    {"get_snapshot", &commands::get_snapshot},
    {"get_board", &commands::get_board},
    {"get_term", &commands::get_term},
    {"get_optimizer", nullptr},
    {"list_markets", &commands::list_markets},
    {"search_store", &commands::search_store},
    {"console_apps", nullptr},
    {"console_accounts", nullptr},
    {"ai_status", &commands::ai_status},
    {"popularity_status", &commands::popularity_status},
    {"next_version", nullptr},
    {"list_alerts", nullptr},
    {"get_assistant", nullptr},
    {"mcp_clients", nullptr},
    {"import_preview", nullptr},
    {"update_status", nullptr},
    {"export_data", nullptr},
    {"get_analytics", nullptr},
    {"alert_channels", nullptr},
    {"get_creative", nullptr},
    {"check_estimate", &commands::check_estimate},
    {"localize_estimate", nullptr},
    {"dispatch", &commands::dispatch},
    {"app_info", &commands::app_info},
    {"reveal_path", &commands::reveal_path},
    {"open_external", &commands::open_external},
    {"pick_import_file", &commands::pick_import_file},
    {"run_ai_setup", nullptr},
    {"capture_window", nullptr},
    {"read_asc_key", nullptr},
    {"find_asc_keys", nullptr},
};

webview::PageResult to_page(engine::commands::CommandResult result) {
  if (auto* text = std::get_if<engine::JsonText>(&result)) {
    return webview::ResultText{std::move(text->text)};
  }
  return std::get<nlohmann::json>(std::move(result));
}

CommandResult run_command(const Command& command, const DesktopState* state,
                          const nlohmann::json& args, std::stop_token stop) {
  if (!state)
    return std::unexpected(
        engine::ApiError(engine::ErrorCode::Internal, "Vantorium did not start"));
  if (!command.body) return std::unexpected(engine::unsupported_action(command.name));
  return command.body(*state, args, stop);
}

}  // namespace

std::span<const Command> command_table() {
  return kCommands;
}

bool handle_invoke(std::shared_ptr<const DesktopState> state, const SpawnTask& spawn,
                   webview::Invocation& invocation) {
  const Command* command = nullptr;
  for (const Command& candidate : kCommands) {
    if (candidate.name == invocation.command) command = &candidate;
  }
  if (!command) return false;
  // Shared with the handler, which answers should the task not start.
  auto reply = std::make_shared<webview::Reply>(std::move(invocation.reply));
  auto started = spawn([command, state = std::move(state), args = std::move(invocation.args),
                        reply](std::stop_token stop) {
    auto result = run_command(*command, state.get(), args, stop);
    if (result) {
      (*reply)(to_page(*std::move(result)));
    } else {
      (*reply)(std::unexpected(engine::to_json(result.error())));
    }
  });
  if (!started) {
    (*reply)(std::unexpected(engine::to_json(
        engine::ApiError(engine::ErrorCode::Internal,
                         fmt::format("Vantorium could not start this request ({}); try again",
                                     started.error().message())))));
  }
  return true;
}

}  // namespace vantorium_desktop_lib
