#include "shell/commands/open_external.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "netkit/url.h"
#include "quor-core/text/ascii.h"
#include "quor-core/try.h"
#include "shell/commands/page_args.h"

namespace vantorium_desktop_lib::commands {
namespace {

constexpr std::size_t kLinkLimit = 2048;

// The product's site, the stores and consoles, the advertising platforms,
// the sites the AI set-up points to, and the service's own host.
constexpr std::array<std::string_view, 17> kLinkHosts = {
    "vantorium.app",
    "apps.apple.com",
    "play.google.com",
    "appstoreconnect.apple.com",
    "console.cloud.google.com",
    "ads.google.com",
    "ads.apple.com",
    "searchads.apple.com",
    "claude.ai",
    "docs.anthropic.com",
    "openai.com",
    "github.com",
    "ollama.com",
    "opencode.ai",
    "nodejs.org",
    "cursor.com",
    "api.vantorium.com",
};

bool allowed_host(std::string_view host) {
  return std::ranges::any_of(kLinkHosts, [host](std::string_view allowed) {
    return host == allowed || (host.ends_with(allowed) && host.size() > allowed.size() &&
                               host[host.size() - allowed.size() - 1] == '.');
  });
}

}  // namespace

std::expected<std::string, engine::ApiError> allowed_link(std::string_view url) {
  auto parsed = netkit::parse_url(url);
  if (!parsed) return std::unexpected(engine::ApiError::invalid_input("not a valid URL"));
  if (parsed->scheme != "https" || parsed->userinfo ||
      !allowed_host(quor_core::ascii_lower(parsed->host))) {
    return std::unexpected(
        engine::ApiError::invalid_input("this link cannot be opened from Vantorium"));
  }
  return std::move(parsed->text);
}

CommandResult open_external(const DesktopState& state, const nlohmann::json& args,
                            std::stop_token) {
  const std::string text = TRY(text_arg("url", arg_value(args, "url"), kLinkLimit));
  const std::string link = TRY(allowed_link(text));
  if (auto opened = state.app->open_uri(link); !opened) {
    return std::unexpected(engine::ApiError(engine::ErrorCode::Internal,
                                            "cannot open the browser: " + opened.error()));
  }
  return nlohmann::json(nullptr);
}

}  // namespace vantorium_desktop_lib::commands
