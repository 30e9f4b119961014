#include "webview/opener.h"

#include <gio/gio.h>

#include <algorithm>
#include <array>

#include "quor-core/text/ascii.h"

namespace webview {

bool is_openable(std::string_view uri) {
  static constexpr std::array<std::string_view, 4> kSchemes = {"http", "https", "mailto", "tel"};
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string lower = quor_core::ascii_lower(uri.substr(0, colon));
  return std::ranges::find(kSchemes, lower) != kSchemes.end();
}

std::expected<void, std::string> open_with_desktop(std::string_view uri) {
  if (!is_openable(uri)) return std::unexpected("not an address the desktop opens");
  GError* error = nullptr;
  const std::string text(uri);
  if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error)) {
    std::string message = error->message;
    g_error_free(error);
    return std::unexpected(std::move(message));
  }
  return {};
}

}  // namespace webview
