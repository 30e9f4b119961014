#pragma once

// The sites that a link from the page may open: the host command
// open_external checks each link against them, and the page, which gets
// the same list from the build (tools/api-declaration), offers no other.
#include <span>
#include <string_view>

namespace engine::commands {

// The product's site and service, the stores and consoles, the advertising
// platforms, and the sites the AI set-up points to.
std::span<const std::string_view> link_hosts();

// Whether `host` (lower case) is one of the link hosts or a subdomain of one.
bool is_link_host(std::string_view host);

}  // namespace engine::commands
