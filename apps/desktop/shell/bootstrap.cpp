/*
 * Builds the engine's runtime options from the desktop's inputs and the environment and starts the
 * runtime; it also finds the bridge executable beside the running program.
 */
#include "shell/bootstrap.h"

#include <chrono>
#include <system_error>

#include "quor-core/env.h"
#include "store-http/paced_config.h"

namespace vantorium_desktop_lib {

std::optional<std::filesystem::path> locate_mcp_bridge() {
  std::error_code error;
  // /proc/self/exe is the Linux link to the running executable, so the bridge is looked for in
  // that executable's folder.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.has_parent_path()) return std::nullopt;
  auto bridge = program.parent_path() / "vantorium-mcp";
  if (!std::filesystem::is_regular_file(bridge, error)) return std::nullopt;
  return bridge;
}

std::expected<std::unique_ptr<engine::Runtime>, engine::StartError> bootstrap_engine(
    const std::filesystem::path& data_dir, const netkit::ProxyMode& proxy,
    std::shared_ptr<engine::HostServices> host, std::shared_ptr<platform::SecretStorage> secrets,
    const engine::StoreEndpoints& stores, const std::optional<std::string>& slack_base_url,
    const engine::ConsoleEndpoints& consoles, double wait_scale) {
  engine::RuntimeOptions options;
  options.config.data_dir = data_dir;
  // Without HOME, the home folder keeps the options' default.
  if (auto home = quor_core::utf8_env("HOME"))
    options.config.home_dir = std::filesystem::path(*home);
  options.config.mcp_bridge_path = locate_mcp_bridge();
  options.config.store_endpoints = stores;
  options.config.console_endpoints = consoles;
  options.config.slack_base_url = slack_base_url;
  options.http = store_http::PacedHttpConfig::from_env().with_proxy(proxy);
  // wait_scale scales the limiter's spacing and, below, the retry base and cap: 0.5 turns a 2 s
  // cap into 1 s, and duration_cast truncates toward zero.
  options.http.limiter.interval_scale = wait_scale;
  auto& retry = options.http.retry;
  retry.base = std::chrono::duration_cast<std::chrono::nanoseconds>(retry.base * wait_scale);
  retry.cap = std::chrono::duration_cast<std::chrono::nanoseconds>(retry.cap * wait_scale);
  options.secrets = std::move(secrets);
  options.overrides.host = std::move(host);
  return engine::Runtime::start(std::move(options));
}

}  // namespace vantorium_desktop_lib
