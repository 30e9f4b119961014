/*
 * Answers the page's app_info command with a JSON object of version, data folder, service URL,
 * bridge path and build platform.
 */
#include "shell/commands/app_info.h"

#include <nlohmann/json.hpp>

#include "shell/bootstrap.h"
#include "shell/manifest.h"

namespace vantorium_desktop_lib::commands {

// Chosen at compile time; any platform other than Linux on x86_64 or aarch64 fails the build.
std::string_view build_platform() {
#if defined(__linux__) && defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__linux__) && defined(__aarch64__)
  return "linux-aarch64";
#else
#error "app_info needs this platform's name"
#endif
}

CommandResult app_info(const DesktopState& state, const engine::commands::CommandArgs&,
                       std::stop_token) {
  // Looked up afresh on each call; when no bridge is found, the answer holds JSON null.
  const auto bridge = locate_mcp_bridge();
  return nlohmann::json{
      {"version", manifest::kVersion},
      {"dataDir", state.config.data_dir.string()},
      {"serverUrl", state.config.server_url},
      {"mcpBinary", bridge ? nlohmann::json(bridge->string()) : nlohmann::json(nullptr)},
      {"platform", build_platform()},
  };
}

}  // namespace vantorium_desktop_lib::commands
