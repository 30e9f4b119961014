#include "shell/permissions.h"

#include <algorithm>
#include <ranges>

#include "shell/manifest.h"

namespace vantorium_desktop_lib {
namespace {

// The capability of the window "main": one allow permission per command.
constexpr std::string_view kMainWindowGrants[] = {
    "allow-ai-status",        "allow-alert-channels",    "allow-app-info",
    "allow-capture-window",   "allow-check-estimate",    "allow-console-accounts",
    "allow-console-apps",     "allow-dispatch",          "allow-export-data",
    "allow-find-asc-keys",    "allow-get-analytics",     "allow-get-assistant",
    "allow-get-board",        "allow-get-creative",      "allow-get-optimizer",
    "allow-get-snapshot",     "allow-get-term",          "allow-import-preview",
    "allow-list-alerts",      "allow-list-markets",      "allow-localize-estimate",
    "allow-mcp-clients",      "allow-next-version",      "allow-open-external",
    "allow-pick-import-file", "allow-popularity-status", "allow-read-asc-key",
    "allow-reveal-path",      "allow-run-ai-setup",      "allow-search-store",
    "allow-update-status",
};

}  // namespace

std::string allow_permission(std::string_view command) {
  std::string id = "allow-";
  for (char c : command) id += c == '_' ? '-' : c;
  return id;
}

bool command_permitted(std::string_view command, const webview::Caller& caller) {
  if (!caller.local_page || caller.window_label != manifest::kMainWindow) return false;
  // A name already holding "-" would pass as its "_" twin; no command has one.
  if (command.find('-') != std::string_view::npos) return false;
  return std::ranges::find(kMainWindowGrants, allow_permission(command)) !=
         std::ranges::end(kMainWindowGrants);
}

}  // namespace vantorium_desktop_lib
