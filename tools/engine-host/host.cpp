#include "tools/engine-host/host.h"

#include <nlohmann/json.hpp>

#include "platform/memory_secret_store.h"
#include "quor-core/env.h"

namespace engine_host {

std::expected<std::unique_ptr<engine::Runtime>, std::string> start_host(
    const HostOptions& options) {
  engine::RuntimeOptions runtime_options;
  runtime_options.config.data_dir = options.data_dir;
  runtime_options.config.store_endpoints = options.store_endpoints;
  runtime_options.config.throttle_pause_scale = options.throttle_pause_scale;
  runtime_options.config.apple_ads_endpoints = options.apple_ads_endpoints;
  runtime_options.config.google_ads_endpoints = options.google_ads_endpoints;
  // The files an agent may import lie in the user's home folder.
  if (auto home = quor_core::utf8_env("HOME")) runtime_options.config.home_dir = *home;
  runtime_options.http = store_http::PacedHttpConfig::from_env();
  // No credential store of the desktop here: secrets live as long as the run.
  runtime_options.secrets = std::make_shared<platform::MemorySecretStore>();
  auto runtime = engine::Runtime::start(std::move(runtime_options));
  if (!runtime) return std::unexpected(runtime.error().message());
  // The bridge is the host's one way in.
  if (const auto& bridge = (*runtime)->bridge(); !bridge) {
    return std::unexpected("cannot start the bridge: " + bridge.error().message);
  }
  return *std::move(runtime);
}

std::string endpoint_line(const engine::ipc::BridgeHandle& bridge) {
  const nlohmann::json line = {{"socket", bridge.socket_path().string()},
                               {"tokenFile", bridge.token_file().string()}};
  return line.dump();
}

}  // namespace engine_host
