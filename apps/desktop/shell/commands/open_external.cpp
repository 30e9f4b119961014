/*
 * Checks links against the allowed hosts and opens the accepted ones in the default browser;
 * allowed_link serves both the open_external command and outside_link for new-window links.
 */
#include "shell/commands/open_external.h"

#include <nlohmann/json.hpp>

#include "engine/commands/link_hosts.h"
#include "netkit/url.h"
#include "quor-core/text/ascii.h"
#include "quor-core/try.h"

namespace vantorium_desktop_lib::commands {

std::expected<std::string, engine::ApiError> allowed_link(std::string_view url) {
  auto parsed = netkit::parse_url(url);
  if (!parsed) return std::unexpected(engine::ApiError::invalid_input("not a valid URL"));
  // The host is lowercased before the check, so an upper-case host passes as its lowercase form;
  // http links and links with a user name are refused.
  if (parsed->scheme != "https" || parsed->userinfo ||
      !engine::commands::is_link_host(quor_core::ascii_lower(parsed->host))) {
    return std::unexpected(
        engine::ApiError::invalid_input("this link cannot be opened from Vantorium"));
  }
  return std::move(parsed->text);
}

std::optional<std::string> outside_link(std::string_view uri) {
  auto link = allowed_link(uri);
  if (!link) return std::nullopt;
  return *std::move(link);
}

CommandResult open_external(const DesktopState& state, const engine::commands::CommandArgs& args,
                            std::stop_token) {
  const std::string link = TRY(allowed_link(args.text("url")));
  // A failed open becomes an internal error that carries the browser's message.
  if (auto opened = state.app->open_uri(link); !opened) {
    return std::unexpected(engine::ApiError(engine::ErrorCode::Internal,
                                            "cannot open the browser: " + opened.error()));
  }
  return nlohmann::json(nullptr);
}

}  // namespace vantorium_desktop_lib::commands
