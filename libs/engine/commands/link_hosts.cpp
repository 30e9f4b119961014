/*
 * Holds the fixed list of hosts a page link may open, and tells whether a host is one of them or a
 * subdomain of one.
 */
#include "engine/commands/link_hosts.h"

#include <algorithm>

namespace engine::commands {
namespace {

constexpr std::string_view kLinkHosts[] = {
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

}  // namespace

std::span<const std::string_view> link_hosts() {
  return kLinkHosts;
}

bool is_link_host(std::string_view host) {
  return std::ranges::any_of(kLinkHosts, [host](std::string_view allowed) {
    // The host matches an entry exactly, or ends with the entry just after a dot. For an entry
    // a.com, "x.a.com" matches but "xa.com" does not. The size test keeps the dot's index in
    // range, and the comparison is case-sensitive.
    return host == allowed || (host.ends_with(allowed) && host.size() > allowed.size() &&
                               host[host.size() - allowed.size() - 1] == '.');
  });
}

}  // namespace engine::commands
