#pragma once

// The page's commands: 31 names, each with its body. A call runs on a
// worker of the shell; the handler only matches the name (byte for byte)
// and starts it, and the reply is the body's result (JSON text written
// before goes to the page as it is) or its error as
// {"code", "message", "action"?}.
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string_view>

#include "quor-core/threads/start_thread.h"
#include "shell/commands/command_result.h"
#include "shell/desktop_state.h"
#include "webview/page_call.h"

namespace vantorium_desktop_lib {

struct Command {
  std::string_view name;
  CommandBody body;  // null while the command is still to come: "unsupported"
};

std::span<const Command> command_table();

// Starts one command task; the shell backs it with its pool of workers.
// Fails when no worker can start; the task is then dropped.
using CommandTask = std::move_only_function<void(std::stop_token)>;
using SpawnTask = std::function<std::expected<void, quor_core::ThreadStartError>(CommandTask task)>;

// The invoke handler: false for a name not in the table. `state` is null
// when the start failed; the command then answers an internal error.
bool handle_invoke(std::shared_ptr<const DesktopState> state, const SpawnTask& spawn,
                   webview::Invocation& invocation);

}  // namespace vantorium_desktop_lib
