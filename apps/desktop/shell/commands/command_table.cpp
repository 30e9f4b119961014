/*
 * Routes a page call to a command. handle_invoke matches the name against the engine's page
 * commands and spawns a task. Through run_page_command, the task checks that the start succeeded,
 * picks a host body from kHostBodies for host rows, reads the arguments by the row's kinds, and
 * runs either the host body or the engine. Results reach the page through the shared reply as JSON
 * or as pre-written text, and errors go out in the engine's JSON form.
 */
#include "shell/commands/command_table.h"

#include <algorithm>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/dispatch_frame.h"
#include "quor-core/try.h"
#include "shell/commands/app_info.h"
#include "shell/commands/asc_keys.h"
#include "shell/commands/engine_cmds.h"
#include "shell/commands/host_cmds.h"
#include "shell/commands/open_external.h"
#include "shell/commands/page_args.h"
#include "shell/commands/pick_import_file.h"
#include "shell/commands/reveal_path.h"

namespace vantorium_desktop_lib {
namespace {

using engine::commands::Command;

constexpr HostBody kHostBodies[] = {
    {"app_info", &commands::app_info},           {"reveal_path", &commands::reveal_path},
    {"open_external", &commands::open_external}, {"pick_import_file", &commands::pick_import_file},
    {"run_ai_setup", &commands::run_ai_setup},   {"capture_window", &commands::capture_window},
    {"read_asc_key", &commands::read_asc_key},   {"find_asc_keys", &commands::find_asc_keys},
};

CommandBody host_body(std::string_view name) {
  // A linear search by exact name; a host row with no entry here yields null.
  const auto found = std::ranges::find(kHostBodies, name, &HostBody::name);
  return found == std::end(kHostBodies) ? nullptr : found->body;
}

webview::PageResult to_page(engine::commands::CommandResult result) {
  // Pre-written JSON text goes to the page as text; any other result holds a JSON value.
  if (auto* text = std::get_if<engine::JsonText>(&result)) {
    return webview::ResultText{std::move(text->text)};
  }
  return std::get<nlohmann::json>(std::move(result));
}

CommandResult run_page_command(const Command& command, const DesktopState* state,
                               const nlohmann::json& call_args, std::stop_token stop) {
  // A null state means the start failed, and every command then answers this internal error.
  if (!state)
    return std::unexpected(
        engine::ApiError(engine::ErrorCode::Internal, "Vantorium did not start"));
  // Checked before the arguments are read, so a host command with no body answers unsupported even
  // when its arguments are bad.
  const CommandBody host = command.host ? host_body(command.name) : nullptr;
  if (command.host && !host) {
    return std::unexpected(engine::unsupported_action(command.name));
  }
  const engine::commands::CommandArgs args = TRY(read_page_args(command.args, call_args));
  if (host) return host(*state, args, std::move(stop));
  return commands::run_engine_command(*state, command, args, std::move(stop));
}

}  // namespace

std::span<const HostBody> host_bodies() {
  return kHostBodies;
}

bool handle_invoke(std::shared_ptr<const DesktopState> state, const SpawnTask& spawn,
                   webview::Invocation& invocation) {
  const Command* command = engine::commands::find_page_command(invocation.command);
  if (!command) return false;
  // Shared with the handler, which answers should the task not start.
  auto reply = std::make_shared<webview::Reply>(std::move(invocation.reply));
  auto started = spawn([command, state = std::move(state), args = std::move(invocation.args),
                        reply](std::stop_token stop) {
    auto result = run_page_command(*command, state.get(), args, stop);
    if (result) {
      (*reply)(to_page(*std::move(result)));
    } else {
      (*reply)(std::unexpected(engine::to_json(result.error())));
    }
  });
  // When the spawn fails, the task is dropped without running, so the reply is answered here with
  // an internal error that carries the start error's message.
  if (!started) {
    (*reply)(std::unexpected(engine::to_json(
        engine::ApiError(engine::ErrorCode::Internal,
                         fmt::format("Vantorium could not start this request ({}); try again",
                                     started.error().message())))));
  }
  // True once the name matches, even when the task could not start, because the reply has then
  // already been sent.
  return true;
}

}  // namespace vantorium_desktop_lib
