#include "netkit/http_config.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "quor-core/text/utf8.h"

namespace netkit {
namespace {

std::optional<std::string_view> utf8_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !quor_core::utf8::is_valid(value)) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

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
