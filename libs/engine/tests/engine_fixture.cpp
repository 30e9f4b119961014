/*
 * Builds a real Engine for each test over the fixture's data folder, a paced HTTP client with a
 * direct connection and the fixture's clock; the host and other services can be replaced through
 * overrides. Once built, the test holds engine_ and an events_ subscription that collects what the
 * engine publishes. Helpers insert a project with one keyword straight into the database, dispatch
 * actions as the page would, and drain pending events.
 */
#include "libs/engine/tests/engine_fixture.h"

#include "engine/dispatch/dispatch.h"
#include "engine/workflows/popularity_sources.h"
#include "storage/db.h"
#include "storage/repos/keywords.h"
#include "storage/repos/projects.h"

namespace engine::testing {

EngineTest::EngineTest(std::shared_ptr<HostServices> host, EngineConfig config)
    : host_override_(std::move(host)) {
  open_engine(std::move(config));
}

void EngineTest::open_engine(EngineConfig config) {
  // Drops the old subscription and engine first, so a reopen never mixes the old engine's events
  // with the new one's.
  events_.reset();
  engine_.reset();
  auto db = storage::open_database(storage::database_file(dir_.path()));
  // Test servers are local: no proxy from the environment.
  auto http = store_http::PacedHttpClient::build(
      store_http::PacedHttpConfig().with_proxy(netkit::ProxyMode::direct()), clock_);
  // On failure engine_ stays empty and the test goes on with the failure recorded.
  if (!db || !http) {
    ADD_FAILURE() << "cannot build the engine's parts";
    return;
  }
  // The data folder always comes from the fixture, whatever the caller's config held.
  config.data_dir = dir_.path();
  auto engine = Engine::create(std::move(config), *std::move(db), *std::move(http), secrets_,
                               EngineOverrides{.host = host_override_,
                                               .alerts = alerts_override_,
                                               .ai_providers = ai_providers_override_,
                                               .ai_installed = ai_installed_override_});
  if (!engine) {
    ADD_FAILURE() << engine.error().message;
    return;
  }
  // As the runtime's start does.
  if (auto sources = workflows::reload_popularity_registry(**engine); !sources) {
    ADD_FAILURE() << sources.error().message;
    return;
  }
  engine_ = *std::move(engine);
  // Subscribing last means drain_events sees only events published after opening.
  events_.emplace(engine_->events().subscribe());
}

std::pair<std::int64_t, std::int64_t> EngineTest::add_project_with_keyword(
    const std::string& app_id, const std::string& label) {
  namespace repos = storage::repos;
  auto lock = engine_->db().lock();
  // EXPECT rather than ASSERT because this helper returns a value; a failure is recorded and the
  // test goes on.
  EXPECT_TRUE(lock.has_value());
  auto now = clock_->now();
  auto project = repos::insert_project(
      **lock,
      repos::NewProject(quor_core::Store::Apple, repos::ProjectKind::Mine, "App " + app_id, "us")
          .with_store_app_id(app_id),
      now);
  EXPECT_TRUE(project.has_value());
  // A manual listing keyword on a new Apple project in the "us" market.
  auto keyword = repos::insert_keyword(**lock, project->id, label, repos::KeywordSource::Manual,
                                       quor_core::KeywordSection::Listing, now);
  EXPECT_TRUE(keyword.has_value());
  return {project->id, keyword->id};
}

std::expected<void, ApiError> EngineTest::dispatch(api::Action action) {
  // from_agent false marks the page's own request, which asks the user nothing.
  return dispatch_action(*engine_, std::move(action), /*from_agent=*/false, {});
}

std::vector<EngineEvent> EngineTest::drain_events() {
  std::vector<EngineEvent> seen;
  // Reads until try_recv returns nothing, then checks that the reason was Empty and not another
  // receive error.
  for (auto next = events_->try_recv(); next; next = events_->try_recv()) {
    seen.push_back(*std::move(next));
  }
  EXPECT_EQ(events_->try_recv().error().kind, RecvError::Kind::Empty);
  return seen;
}

}  // namespace engine::testing
