#pragma once

// The desktop's default handlers (GIO): outside addresses, and files shown
// in the file manager.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace webview {

// True for the schemes the desktop may be asked to open: http, https,
// mailto and tel (scheme letters in any case).
bool is_openable(std::string_view uri);

// Hands `uri` to the default handler of its scheme; only openable URIs.
std::expected<void, std::string> open_with_desktop(std::string_view uri);

// Asks the file manager (the freedesktop FileManager1 service on the
// session bus) to show `file` selected in its folder; where no file
// manager answers, opens the folder with its default handler instead.
std::expected<void, std::string> reveal_in_file_manager(const std::filesystem::path& file);

}  // namespace webview
