#pragma once

#include <string>
#include <string_view>

namespace netkit {

// How requests reach the network.
struct ProxyMode {
  enum class Kind {
    System,  // the proxy environment variables (http_proxy, https_proxy, no_proxy, ...)
    Direct,  // no proxy at all, whatever the environment says
    Url,     // every request through the proxy at `url`
  };

  Kind kind = Kind::System;
  std::string url;  // Url only: http, https, socks4, socks4a, socks5 or socks5h

  static ProxyMode system() { return {}; }
  static ProxyMode direct() { return {Kind::Direct, {}}; }
  static ProxyMode proxy_url(std::string url) { return {Kind::Url, std::move(url)}; }

  friend bool operator==(const ProxyMode&, const ProxyMode&) = default;
};

// Reads a proxy setting. Surrounding white space is ignored; empty or
// "system" (any case) is System; "none", "direct" or "off" is Direct;
// anything else is a proxy URL, checked only when the client is built.
ProxyMode parse_proxy_mode(std::string_view text);

}  // namespace netkit
