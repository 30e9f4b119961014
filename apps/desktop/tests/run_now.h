#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "shell/commands/command_table.h"

namespace vantorium_desktop_lib::testing {

// Runs each command task at once on the calling thread.
inline const SpawnTask kRunNow =
    [](CommandTask task) -> std::expected<void, quor_core::ThreadStartError> {
  task(std::stop_token{});
  return {};
};

// The reply to the page's call of `command` with `args`, run at once; none
// when the page has no command of that name.
inline std::optional<webview::CommandOutcome> call_page(
    std::shared_ptr<const DesktopState> state, std::string command,
    nlohmann::json args = nlohmann::json::object()) {
  std::optional<webview::CommandOutcome> replied;
  webview::Invocation invocation{
      .command = std::move(command),
      .args = std::move(args),
      .reply = [&](webview::CommandOutcome outcome) { replied = std::move(outcome); }};
  if (!handle_invoke(std::move(state), kRunNow, invocation)) return std::nullopt;
  return replied;
}

}  // namespace vantorium_desktop_lib::testing
