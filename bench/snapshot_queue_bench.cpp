// The snapshot read of an idle engine against the same read with a full
// queue: 510 active jobs of one project (one running, the rest queued,
// since a project runs one job at a time) while enqueues keep waking the
// job pump, as a bulk "check every keyword" does. The second argument
// turns those wake-ups on (1) or off (0): with them on, the read should
// cost about what it does with them off, where what remains is the work of
// showing 510 more jobs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "bench/must.h"
#include "engine/core/engine.h"
#include "engine/jobs/enqueue.h"
#include "engine/jobs/job_pump.h"
#include "engine/views/snapshot.h"
#include "platform/memory_secret_storage.h"
#include "quor-core/clock.h"
#include "storage/db.h"
#include "storage/repos/projects.h"

namespace {

namespace repos = storage::repos;

// A job that runs until it is stopped.
std::expected<void, engine::ApiError> run_until_stopped(const engine::jobs::JobCtx& ctx,
                                                        const engine::jobs::JobTask&,
                                                        const engine::AssetBundle&) {
  std::mutex mutex;
  std::condition_variable_any never;
  std::unique_lock lock(mutex);
  never.wait(lock, ctx.stop_token(), [] { return false; });
  return {};
}

class QueuedEngine {
 public:
  QueuedEngine(int jobs, bool waking) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantorium-snapshot-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    auto db = bench::must_ok(storage::open_database(storage::database_file(dir_)));
    auto clock = std::make_shared<quor_core::SystemClock>();
    auto http = bench::must_ok(store_http::PacedHttpClient::build(
        store_http::PacedHttpConfig().with_proxy(netkit::ProxyMode::direct()), clock));
    engine::EngineConfig config;
    config.data_dir = dir_;
    engine_ =
        bench::must_ok(engine::Engine::create(std::move(config), std::move(db), std::move(http),
                                              std::make_shared<platform::MemorySecretStorage>()));
    const auto project = [&] {
      auto lock = bench::must_ok(engine_->db().lock());
      return bench::must_ok(repos::insert_project(
          *lock,
          repos::NewProject(quor_core::Store::Apple, repos::ProjectKind::Mine, "Sleep", "us")
              .with_store_app_id("1"),
          clock->now()));
    }();
    pump_ = bench::must_ok(engine::jobs::JobPump::start(engine_, run_until_stopped));
    for (int i = 0; i < jobs; ++i) {
      bench::must_ok(engine::jobs::enqueue_job(
          *engine_,
          engine::jobs::task::Check{
              .project_id = project.id, .markets = std::nullopt, .force = false},
          /*manual=*/true));
    }
    // Every enqueue wakes the pump; these wake-ups stand for a stream of them.
    if (!waking) return;
    waker_ = std::jthread([this](std::stop_token stop) {
      while (!stop.stop_requested()) {
        engine_->pump_wake().notify();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }

  ~QueuedEngine() {
    if (waker_.joinable()) {
      waker_.request_stop();
      waker_.join();
    }
    pump_->stop();
    std::filesystem::remove_all(dir_);
  }

  const engine::Engine& engine() const { return *engine_; }

 private:
  std::filesystem::path dir_;
  std::shared_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::jobs::JobPump> pump_;
  std::jthread waker_;
};

void BM_SnapshotWithActiveJobs(benchmark::State& state) {
  const QueuedEngine queued(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench::must_ok(engine::views::get_snapshot(queued.engine())));
  }
}
BENCHMARK(BM_SnapshotWithActiveJobs)
    ->Args({0, 1})
    ->Args({510, 0})
    ->Args({510, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
