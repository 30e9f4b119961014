#include "netkit/proxy_mode.h"

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace netkit {
ProxyMode parse_proxy_mode(std::string_view text) {
  const std::string_view trimmed = quor_core::utf8::trim_white_space(text);
  const std::string word = quor_core::ascii_lower(trimmed);
  if (word.empty() || word == "system") return ProxyMode::system();
  if (word == "none" || word == "direct" || word == "off") return ProxyMode::direct();
  return ProxyMode::proxy_url(std::string(trimmed));
}

}  // namespace netkit
