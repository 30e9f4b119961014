#include "shell/content_policy.h"

#include <string_view>
#include <utility>

namespace vantorium_desktop_lib {
namespace {

// Directive name and sources, in the order of the names.
constexpr std::pair<std::string_view, std::string_view> kPolicy[] = {
    {"base-uri", "'self'"},
    {"connect-src", "'self'"},
    {"default-src", "'self'"},
    {"font-src", "'self' data:"},
    {"form-action", "'none'"},
    {"frame-ancestors", "'none'"},
    {"frame-src", "'none'"},
    {"img-src",
     "'self' data: blob: https://*.mzstatic.com https://*.googleusercontent.com "
     "https://*.ggpht.com"},
    {"media-src", "'none'"},
    {"object-src", "'none'"},
    {"script-src", "'self'"},
    // Never a hash or nonce here: either would switch 'unsafe-inline' off
    // and block the page's style attributes.
    {"style-src", "'self' 'unsafe-inline'"},
};

}  // namespace

std::string content_policy() {
  std::string text;
  for (const auto& [name, sources] : kPolicy) {
    if (!text.empty()) text += "; ";
    text.append(name).append(" ").append(sources);
  }
  return text;
}

}  // namespace vantorium_desktop_lib
