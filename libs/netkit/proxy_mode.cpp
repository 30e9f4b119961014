#include "netkit/proxy_mode.h"

#include "quor-core/text/utf8.h"

namespace netkit {
namespace {

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

ProxyMode parse_proxy_mode(std::string_view text) {
  const std::string_view trimmed = quor_core::utf8::trim_white_space(text);
  const std::string word = ascii_lowercase(trimmed);
  if (word.empty() || word == "system") return ProxyMode::system();
  if (word == "none" || word == "direct" || word == "off") return ProxyMode::direct();
  return ProxyMode::proxy_url(std::string(trimmed));
}

}  // namespace netkit
