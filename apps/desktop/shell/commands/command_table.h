#pragma once

// The page's commands: the rows of the engine's command registry that the
// page may call (engine/commands/command_table.h), and the bodies of the
// host commands among them, which the shell answers itself. A call runs on
// a worker of the shell; the handler only matches the name (byte for byte)
// and starts it. The task reads the arguments by the row's kinds
// (page_args.h) and runs the engine's operation or the host's body; the
// reply is its result (JSON text written before goes to the page as it is)
// or its error as {"code", "message", "action"?, "aiKind"?}. A command whose
// operation or body is still to come answers "unsupported" before its
// arguments are read.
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

// The body of one of the registry's host commands.
struct HostBody {
  std::string_view name;
  CommandBody body;
};

// The host commands this build answers, each a host row of the registry.
std::span<const HostBody> host_bodies();

// Starts one command task; the shell backs it with its pool of workers.
// Fails when no worker can start; the task is then dropped.
using CommandTask = std::move_only_function<void(std::stop_token)>;
using SpawnTask = std::function<std::expected<void, quor_core::ThreadStartError>(CommandTask task)>;

// The invoke handler: false for a name that is no page command. `state` is
// null when the start failed; the command then answers an internal error.
bool handle_invoke(std::shared_ptr<const DesktopState> state, const SpawnTask& spawn,
                   webview::Invocation& invocation);

}  // namespace vantorium_desktop_lib
