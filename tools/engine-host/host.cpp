#include "tools/engine-host/host.h"

#include <nlohmann/json.hpp>

#include "platform/memory_secret_store.h"
#include "storage/db.h"
#include "store-http/paced_client.h"

namespace engine_host {

std::expected<RunningHost, std::string> start_host(const HostOptions& options) {
  auto db = storage::open_database(storage::database_file(options.data_dir));
  if (!db) return std::unexpected("cannot open the database: " + db.error().message());
  auto http = store_http::PacedHttpClient::build(store_http::PacedHttpConfig::from_env());
  if (!http) return std::unexpected("cannot build the HTTP client: " + http.error().message());

  engine::EngineConfig config;
  config.data_dir = options.data_dir;
  config.store_endpoints = options.store_endpoints;
  config.throttle_pause_scale = options.throttle_pause_scale;
  // No credential store of the desktop here: secrets live as long as the run.
  auto engine = engine::Engine::create(std::move(config), *std::move(db), *std::move(http),
                                       std::make_shared<platform::MemorySecretStore>());
  if (!engine) return std::unexpected("cannot start the engine: " + engine.error().message);

  RunningHost host{
      .engine = *std::move(engine), .pump = nullptr, .scheduler = nullptr, .bridge = nullptr};
  auto pump = engine::jobs::JobPump::start(host.engine);
  if (!pump) return std::unexpected("cannot start the job pump: " + pump.error().message);
  host.pump = *std::move(pump);
  host.scheduler = engine::scheduler::Scheduler::start(host.engine);
  auto bridge = engine::ipc::start_bridge_server(host.engine);
  if (!bridge) return std::unexpected("cannot start the bridge: " + bridge.error().message);
  host.bridge = *std::move(bridge);
  return host;
}

std::string endpoint_line(const engine::ipc::BridgeHandle& bridge) {
  const nlohmann::json line = {{"socket", bridge.socket_path().string()},
                               {"tokenFile", bridge.token_file().string()}};
  return line.dump();
}

}  // namespace engine_host
