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

// The page's call of `command` on a state the caller owns and the call only
// borrows: the arguments are read by the command's row, then the command
// runs. A name the page has no command of answers "no reply".
inline webview::CommandOutcome call_page_on(const DesktopState& state, std::string command,
                                            nlohmann::json args = nlohmann::json::object()) {
  std::shared_ptr<const DesktopState> borrowed(std::shared_ptr<void>(), &state);
  auto replied = call_page(std::move(borrowed), std::move(command), std::move(args));
  if (!replied) return std::unexpected(nlohmann::json("no reply"));
  return *std::move(replied);
}

}  // namespace vantorium_desktop_lib::testing
