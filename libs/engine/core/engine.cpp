/*
 * Builds the engine and applies the stored runtime settings to it. The private constructor wires
 * the shared parts in member order, filling absent overrides with defaults. create then reads the
 * app settings from the database and pushes the check speed and AI concurrency into the rate
 * limiter and AI pool; if the settings cannot be read, the whole start fails. The two emit helpers
 * turn project ids into a StateChanged event on the broadcast channel.
 */
#include "engine/core/engine.h"

#include "engine/core/default_host.h"
#include "engine/core/store_clients.h"
#include "engine/settings/settings_storage.h"
#include "quor-core/try.h"

namespace engine {

// Initializers run in the members' declaration order. clock_ reads the http parameter before http_
// moves from it. store_clients_ and console_clients_ read http_, config_, db_, assets_, secrets_
// and clock_, which are all declared earlier, so reordering the members would make them read
// unconstructed parts.
Engine::Engine(EngineConfig config, storage::SharedConnection db, store_http::PacedHttpClient http,
               std::shared_ptr<platform::SecretStorage> secrets, EngineOverrides overrides)
    : db_(std::move(db)),
      config_(std::move(config)),
      clock_(http.clock()),
      http_(std::move(http)),
      assets_(compiled_asset_bundle()),
      store_clients_(std::make_shared<const StoreClients>(
          StoreClients::build(http_, config_.store_endpoints, db_, assets_->generic_words))),
      secrets_(std::move(secrets)),
      console_clients_(config_.console_endpoints, secrets_, clock_),
      host_(overrides.host ? std::move(overrides.host) : std::make_shared<DefaultHost>()),
      alerts_(std::move(overrides.alerts)),
      ai_providers_(overrides.ai_providers
                        ? std::move(overrides.ai_providers)
                        : AiProviderMaker([clock = clock_](ai::AiProviderId id,
                                                           const settings::Settings& settings) {
                            // The default maker captures a copy of the clock pointer, so providers
                            // built later run on the engine's clock.
                            return make_ai_provider(id, settings, clock);
                          })),
      ai_installed_(overrides.ai_installed ? std::move(overrides.ai_installed)
                                           : AiInstalled(&ai_program_found)) {}

std::expected<std::shared_ptr<Engine>, ApiError> Engine::create(
    EngineConfig config, storage::SharedConnection db, store_http::PacedHttpClient http,
    std::shared_ptr<platform::SecretStorage> secrets, EngineOverrides overrides) {
  // Plain new is used because the constructor is private and std::make_shared cannot call it.
  std::shared_ptr<Engine> engine(new Engine(std::move(config), std::move(db), std::move(http),
                                            std::move(secrets), std::move(overrides)));
  const settings::Settings current = TRY(settings::load_app_settings(engine->db()));
  engine->apply_runtime_settings(current);
  return engine;
}

void Engine::apply_runtime_settings(const settings::Settings& current) const {
  http_.limiter().set_fast(current.check_speed == settings::CheckSpeed::Fast);
  // ai_pool_ is created by its default member initializer, so it already exists when create calls
  // this.
  ai_pool_->resize(current.ai_concurrency);
}

void emit_projects_changed(const Engine& engine, std::span<const std::int64_t> project_ids) {
  engine.events().send(StateChanged::of_projects(project_ids));
}

void emit_project_changed(const Engine& engine, std::optional<std::int64_t> project_id) {
  // A present id becomes a one-element span over the optional's value. An absent one becomes an
  // empty span, which of_projects turns into an event with no ids.
  emit_projects_changed(engine, project_id ? std::span<const std::int64_t>(&*project_id, 1)
                                           : std::span<const std::int64_t>());
}

}  // namespace engine
