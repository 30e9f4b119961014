#pragma once

// Opening outside addresses with the desktop's default handler (GIO).
#include <expected>
#include <string>
#include <string_view>

namespace webview {

// True for the schemes the desktop may be asked to open: http, https,
// mailto and tel (scheme letters in any case).
bool is_openable(std::string_view uri);

// Hands `uri` to the default handler of its scheme; only openable URIs.
std::expected<void, std::string> open_with_desktop(std::string_view uri);

}  // namespace webview
