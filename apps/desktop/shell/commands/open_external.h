#pragma once

// The host command open_external: opens an https link to one of a fixed
// set of sites (engine/commands/link_hosts.h) or a sub-domain of one, in
// the default browser.
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "engine/base/api_error.h"
#include "engine/commands/command_args.h"
#include "shell/commands/command_result.h"
#include "shell/desktop_state.h"

namespace vantorium_desktop_lib::commands {

// The parser's text of `url` when it is an https link with no user name or
// password to an allowed host (any port, path, query and fragment);
// invalid_input "not a valid URL" for a text that is no absolute URL, and
// "this link cannot be opened from Vantorium" for any other link.
std::expected<std::string, engine::ApiError> allowed_link(std::string_view url);

// Where a link the user opens from the page in a window of its own goes:
// the link of allowed_link, or none when that refuses it, so that a link
// with target "_blank" reaches no site the command would not open.
std::optional<std::string> outside_link(std::string_view uri);

CommandResult open_external(const DesktopState& state, const engine::commands::CommandArgs& args,
                            std::stop_token stop);

}  // namespace vantorium_desktop_lib::commands
