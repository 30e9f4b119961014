/*
 * Fills a default config from the environment (proxy mode and user agent). with_proxy sets the
 * proxy on a temporary config and returns it.
 */
#include "netkit/http_config.h"

#include <utility>

#include "quor-core/env.h"
#include "quor-core/text/utf8.h"

namespace netkit {

using quor_core::utf8_env;

HttpConfig HttpConfig::from_env() {
  HttpConfig config;
  if (auto proxy = utf8_env("VANTORIUM_PROXY")) config.proxy = parse_proxy_mode(*proxy);
  if (auto agent = utf8_env("VANTORIUM_USER_AGENT");
      agent && !quor_core::utf8::trim_white_space(*agent).empty()) {
    config.user_agent = *agent;  // used as given, spaces and all
  }
  return config;
}

HttpConfig HttpConfig::with_proxy(ProxyMode mode) && {
  proxy = std::move(mode);
  return std::move(*this);
}

}  // namespace netkit
