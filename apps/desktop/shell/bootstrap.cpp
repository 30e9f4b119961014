#include "shell/bootstrap.h"

#include <system_error>

#include "netkit/http_client.h"
#include "netkit/http_config.h"
#include "quor-core/env.h"
#include "shell/host/secret_service_store.h"
#include "storage/db.h"

namespace vantorium_desktop_lib {
namespace {

BootstrapError fail(BootstrapError::Kind kind, std::string text) {
  return BootstrapError{.kind = kind, .text = std::move(text), .path = {}};
}

}  // namespace

std::optional<std::filesystem::path> locate_mcp_bridge() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.has_parent_path()) return std::nullopt;
  auto bridge = program.parent_path() / "vantorium-mcp";
  if (!std::filesystem::is_regular_file(bridge, error)) return std::nullopt;
  return bridge;
}

std::expected<EngineRuntime, BootstrapError> bootstrap_engine(
    const std::filesystem::path& data_dir, const netkit::ProxyMode& proxy,
    std::shared_ptr<engine::HostServices> host) {
  using Kind = BootstrapError::Kind;
  std::error_code created;
  std::filesystem::create_directories(data_dir, created);
  if (created) {
    return std::unexpected(BootstrapError{
        .kind = Kind::CreateDataDir, .text = created.message(), .path = data_dir.string()});
  }
  auto db = storage::open_database(storage::database_file(data_dir));
  if (!db) return std::unexpected(fail(Kind::Database, db.error().message()));
  auto http = netkit::HttpClient::build(netkit::HttpConfig::from_env().with_proxy(proxy));
  if (!http) return std::unexpected(fail(Kind::Network, http.error().message()));

  engine::EngineConfig config;
  config.data_dir = data_dir;
  if (auto home = quor_core::utf8_env("HOME")) config.home_dir = std::filesystem::path(*home);
  config.mcp_bridge_path = locate_mcp_bridge();
  auto engine = engine::Engine::create(
      std::move(config), *std::move(db), *std::move(http), std::make_shared<SecretServiceStore>(),
      {.clock = nullptr, .host = std::move(host), .alerts = nullptr});
  if (!engine) return std::unexpected(fail(Kind::Engine, engine.error().message));

  EngineRuntime runtime{.engine = *std::move(engine), .pump = nullptr, .scheduler = nullptr};
  auto pump = engine::jobs::JobPump::start(runtime.engine);
  if (!pump) return std::unexpected(fail(Kind::Engine, pump.error().message));
  runtime.pump = *std::move(pump);
  runtime.scheduler = engine::scheduler::Scheduler::start(runtime.engine);
  return runtime;
}

}  // namespace vantorium_desktop_lib
