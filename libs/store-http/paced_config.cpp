/*
 * Builds the paced client's settings from the environment on top of the constructor's defaults,
 * and offers a proxy override on an rvalue config.
 */
#include "store-http/paced_config.h"

#include <utility>

#include "quor-core/env.h"
#include "quor-core/text/utf8.h"

namespace store_http {

using quor_core::utf8_env;

PacedHttpConfig PacedHttpConfig::from_env() {
  PacedHttpConfig config;
  if (auto proxy = utf8_env("VANTORIUM_PROXY"))
    config.http.proxy = netkit::parse_proxy_mode(*proxy);
  if (auto agent = utf8_env("VANTORIUM_USER_AGENT");
      agent && !quor_core::utf8::trim_white_space(*agent).empty()) {
    config.http.user_agent = *agent;  // used as given, spaces and all
  }
  return config;
}

// Works on an rvalue, so the whole config, HTTP settings included, is moved through.
PacedHttpConfig PacedHttpConfig::with_proxy(netkit::ProxyMode mode) && {
  http = std::move(http).with_proxy(std::move(mode));
  return std::move(*this);
}

}  // namespace store_http
