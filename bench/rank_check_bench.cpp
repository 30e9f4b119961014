// CPU time per checked phrase of a forced rank check of an App Store
// project (20 keywords in 3 markets: 60 phrases) against the fake store
// host. The fake host runs in a child process, so the process's CPU time
// (all of its threads: the job, the HTTP client, the event fan-out) is the
// engine's alone; the clock is a manual one, so the store pacing costs no
// wall time.
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/must.h"
#include "engine/api/action.h"
#include "engine/core/engine.h"
#include "engine/dispatch/dispatch.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task_json.h"
#include "engine/workflows/run_job_task.h"
#include "libs/engine/tests/app_store_answers.h"
#include "platform/memory_secret_storage.h"
#include "quor-core/clock.h"
#include "storage/db.h"
#include "storage/repos/jobs.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"
#include "tests/fakes/fake_server.h"

namespace {

namespace repos = storage::repos;

constexpr int kKeywords = 20;
const std::vector<std::string> kMarkets = {"us", "gb", "de"};

// Starts the fake store host in a child process that ends with this one;
// its base URL.
std::string start_store_host() {
  // The pipe carries the child's base URL back to the parent, which cannot learn the fake server's
  // port any other way.
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) std::abort();
  // Only the child enters this branch: it serves until the parent dies, since PR_SET_PDEATHSIG
  // kills it then, and it never returns.
  if (::fork() == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    fakes::FakeServer server;
    std::vector<std::string> ids;
    // The ids are 900 to 949, then "555" goes in at index 4. The project's store app id, 555, is
    // therefore the fifth result of every search answer.
    for (int i = 0; i < 50; ++i) ids.push_back(std::to_string(900 + i));
    ids.insert(ids.begin() + 4, "555");
    server.on("GET", std::string(engine::testing::kAppStoreSearchPath),
              {{200, engine::testing::search_answer(ids), {{"Content-Type", "application/json"}}}});
    const std::string base = server.base_url();
    // If the write fails, _Exit ends the child without running destructors or atexit handlers.
    if (::write(pipe_fds[1], base.data(), base.size()) < 0) std::_Exit(1);
    ::close(pipe_fds[1]);
    while (true) ::pause();
  }
  ::close(pipe_fds[1]);
  char buffer[128];
  // The parent blocks here until the child has written its URL, and the string's length is the
  // byte count this one read returned.
  const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
  if (got <= 0) std::abort();
  return std::string(buffer, static_cast<std::size_t>(got));
}

struct Bench {
  std::shared_ptr<engine::Engine> engine;
  std::int64_t project = 0;
};

Bench& bench() {
  // The static is built on the first call only. Every iteration and repetition shares the same
  // host, folder, engine and seeded project.
  static Bench built = [] {
    const std::string base = start_store_host();
    char folder[] = "/tmp/rank-check-bench-XXXXXX";
    const std::string dir = ::mkdtemp(folder);
    auto clock = std::make_shared<quor_core::ManualClock>(1'700'000'000'000);
    auto http = bench::must_ok(store_http::PacedHttpClient::build({}, clock));
    engine::EngineConfig config;
    config.data_dir = dir + "/data";
    config.store_endpoints = {.app_store_search_base = base + "/search-service",
                              .app_store_lookup_base = base,
                              .app_store_web_base = base + "/web",
                              .play_base = base + "/play"};
    config.throttle_pause_scale = 0;
    Bench b;
    b.engine = bench::must_ok(
        engine::Engine::create(config, bench::must_ok(storage::open_database(dir + "/b.db")),
                               std::move(http), std::make_shared<platform::MemorySecretStorage>()));
    auto lock = bench::must_ok(b.engine->db().lock());
    const auto now = clock->now();
    b.project = bench::must_ok(
                    repos::insert_project(*lock,
                                          repos::NewProject(quor_core::Store::Apple,
                                                            repos::ProjectKind::Mine, "Pix", "us")
                                              .with_store_app_id("555"),
                                          now))
                    .id;
    bench::must_ok(repos::replace_project_markets(*lock, b.project, kMarkets));
    // For each keyword there is one term per market, so the loop leaves 60 term rows.
    for (int k = 0; k < kKeywords; ++k) {
      const std::string phrase = "photo editor " + std::to_string(k);
      const auto keyword = bench::must_ok(
          repos::insert_keyword(*lock, b.project, phrase, repos::KeywordSource::Manual,
                                quor_core::KeywordSection::Listing, now));
      for (const std::string& country : kMarkets) {
        bench::must_ok(
            repos::upsert_term(*lock, keyword.id, country, phrase, repos::TermSource::Manual, now));
      }
    }
    return b;
  }();
  return built;
}

// Queues a forced check of the project and runs its job on this thread.
void run_check(const Bench& b) {
  // The forced flag asks for the check even if the project was checked before, so each iteration
  // queues a new job.
  bench::must_ok(engine::dispatch_action(
      *b.engine, engine::api::CheckRun{.project_id = std::to_string(b.project), .force = true},
      false, {}));
  repos::JobRow job;
  {
    auto lock = bench::must_ok(b.engine->db().lock());
    // The first recent job is taken as the one just queued. If the list is empty, at throws.
    job = bench::must_ok(repos::list_recent_jobs(*lock)).at(0);
    // The job is claimed before it runs on this thread.
    bench::must_ok(repos::claim_job(*lock, job.id, b.engine->clock().now()));
  }
  const auto task =
      bench::must_ok(engine::jobs::read_job_task(nlohmann::json::parse(*job.payload)));
  const engine::jobs::JobCtx ctx(b.engine, {}, job.id);
  bench::must_ok(engine::workflows::run_job_task(ctx, task, *b.engine->asset_bundle()));
}

// RUSAGE_SELF sums user and system time over all of this process's threads. The forked store host
// is a separate process and does not count.
double process_cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_RankCheckCpuPerPhrase(benchmark::State& state) {
  const Bench& b = bench();
  // The warm-up run happens before the loop, so its CPU time stays out of the sum.
  run_check(b);  // warm: statement caches, connections
  double cpu = 0;
  for (auto _ : state) {
    const double start = process_cpu_seconds();
    run_check(b);
    cpu += process_cpu_seconds() - start;
  }
  // For example, 5 iterations × 20 × 3 = 300 phrases, so 1.5 s of CPU gives 5 ms per phrase.
  const double phrases = static_cast<double>(state.iterations()) * kKeywords * kMarkets.size();
  state.counters["cpu_ms_per_phrase"] = cpu / phrases * 1e3;
}

}  // namespace

// Each of the 3 repetitions runs 5 timed checks against the one shared Bench.
BENCHMARK(BM_RankCheckCpuPerPhrase)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
