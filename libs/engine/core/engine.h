#pragma once

// The one object that owns the engine's state for the whole run. The host
// builds it once with Engine::create and shares the handle with its
// commands, the job pump, the scheduler and the bridge. The engine owns no
// thread: it is a passive set of shared parts, each behind its own lock
// (see registries.h for the lock rules).
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>

#include "ai/pool.h"
#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/base/broadcast.h"
#include "engine/base/notifier.h"
#include "engine/core/ai_latencies.h"
#include "engine/core/ai_providers.h"
#include "engine/core/alert_sender.h"
#include "engine/core/console_clients.h"
#include "engine/core/engine_config.h"
#include "engine/core/engine_event.h"
#include "engine/core/host.h"
#include "engine/core/popularity_registry.h"
#include "engine/core/registries.h"
#include "engine/settings/settings.h"
#include "platform/secret_storage.h"
#include "quor-core/clock.h"
#include "storage/shared_connection.h"
#include "store-http/paced_client.h"

namespace engine {

struct StoreClients;

// Slots of the event channel: a listener further behind loses the oldest.
inline constexpr std::size_t kEventSlots = 512;

// Parts the host may replace; absent ones take the engine's defaults.
struct EngineOverrides {
  std::shared_ptr<HostServices> host;   // default: DefaultHost
  std::shared_ptr<AlertSender> alerts;  // default: none, the stored channels
  AiProviderMaker ai_providers;         // default: make_ai_provider
  AiInstalled ai_installed;             // default: ai_program_found
};

class Engine {
 public:
  // `http` is the shared client of the store requests; the engine keeps a
  // copy (copies share everything) and runs on its clock. Reads the settings to set the store
  // pacing; settings that cannot be read fail the start. The popularity
  // sources are built by the runtime's start, from the stored accounts.
  // Nothing here waits on the network.
  static std::expected<std::shared_ptr<Engine>, ApiError> create(
      EngineConfig config, storage::SharedConnection db, store_http::PacedHttpClient http,
      std::shared_ptr<platform::SecretStorage> secrets, EngineOverrides overrides = {});

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The bundle an entry works with; taken once per entry.
  std::shared_ptr<const AssetBundle> asset_bundle() const { return assets_; }

  // Sets the store requests' fast pacing (the "fast" check speed) on the
  // shared rate limiter and the AI pool's size. Called at start and after
  // every settings save.
  void apply_runtime_settings(const settings::Settings& current) const;

  const storage::SharedConnection& db() const { return db_; }
  const EngineConfig& config() const { return config_; }
  // The one clock of the run: "now" of every record, the pacing of the
  // store requests, and every wait (job pauses, the bridge's), so a test
  // that moves it moves them all.
  const quor_core::Clock& clock() const { return *clock_; }
  const store_http::PacedHttpClient& http() const { return http_; }
  // The App Store and Google Play clients, over http().
  const StoreClients& store_clients() const { return *store_clients_; }
  platform::SecretStorage& secrets() const { return *secrets_; }
  // The connected developer-console accounts' clients, built on first use.
  const ConsoleClients& console_clients() const { return console_clients_; }
  HostServices& host() const { return *host_; }
  // The sender that stands in for the stored channels (a test's recorder);
  // null when alerts go to the channels (send_alert_summary).
  AlertSender* alert_sender() const { return alerts_.get(); }
  const BroadcastSender<EngineEvent>& events() const { return events_; }
  // The registries lock themselves, so a shared engine hands them out.
  JobRegistry& jobs() const { return jobs_; }
  BusyProjects& busy() const { return busy_; }
  PausedJobs& pauses() const { return pauses_; }
  // One analytics refresh of a project at a time.
  ProjectTurns& analytics_refreshes() const { return analytics_refreshes_; }
  // Cancelling it stops the job pump and the running jobs.
  std::stop_source& shutdown() const { return shutdown_; }
  // Makes the job pump look at the queue at once.
  Notifier& pump_wake() const { return pump_wake_; }
  // The connected popularity sources; the runtime fills them at start.
  PopularityRegistry& popularity() const { return popularity_; }
  // Builds one AI provider from the settings.
  const AiProviderMaker& ai_providers() const { return ai_providers_; }
  // Whether a provider's program is installed (a fallback must be).
  const AiInstalled& ai_installed() const { return ai_installed_; }
  // The latency of each provider's last connection test.
  AiLatencies& ai_latencies() const { return ai_latencies_; }
  // Bounds the AI calls of all jobs at once; shared by every AI runner.
  const std::shared_ptr<ai::AiPool>& ai_pool() const { return ai_pool_; }

 private:
  Engine(EngineConfig config, storage::SharedConnection db, store_http::PacedHttpClient http,
         std::shared_ptr<platform::SecretStorage> secrets, EngineOverrides overrides);

  const storage::SharedConnection db_;
  const EngineConfig config_;
  const std::shared_ptr<const quor_core::Clock> clock_;
  const store_http::PacedHttpClient http_;
  const std::shared_ptr<const AssetBundle> assets_;
  const std::shared_ptr<const StoreClients> store_clients_;
  const std::shared_ptr<platform::SecretStorage> secrets_;
  const ConsoleClients console_clients_;
  const BroadcastSender<EngineEvent> events_{kEventSlots};
  mutable JobRegistry jobs_;
  mutable BusyProjects busy_;
  mutable PausedJobs pauses_;
  mutable ProjectTurns analytics_refreshes_;
  const std::shared_ptr<HostServices> host_;
  const std::shared_ptr<AlertSender> alerts_;
  mutable std::stop_source shutdown_;
  mutable Notifier pump_wake_;
  mutable PopularityRegistry popularity_;
  const AiProviderMaker ai_providers_;
  const AiInstalled ai_installed_;
  mutable AiLatencies ai_latencies_;
  const std::shared_ptr<ai::AiPool> ai_pool_ = ai::AiPool::create();
};

// Tells every listener that these projects changed: StateChanged with their
// ids as decimal texts, or with no ids when the list is empty. Never fails;
// with no listener the event is dropped.
void emit_projects_changed(const Engine& engine, std::span<const std::int64_t> project_ids);
// The same for one project, or for none.
void emit_project_changed(const Engine& engine, std::optional<std::int64_t> project_id);

}  // namespace engine
