// The bridge under many ordinary clients: 50 connections, each sending a
// request and reading its reply, over and over, all at once. "reads" turns
// through get_snapshot, list_markets and get_board on a project of 50
// keywords; "mixed" makes every fourth request a write through dispatch,
// keyword.add and term.set (a phrase edit) in turns, into a second project
// so that the board read stays the same. The counters give the rate of the
// whole, the median and 99th percentile of one round trip (of all requests,
// and of the reads and the writes alone), and the most threads the process
// had while the clients ran (sampled every millisecond). A stand-in for
// the job runner ends the jobs the writes queue. The reads' p99 is
// also given per method, to show which read waits.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bridge_server.h"
#include "storage/repos/jobs.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace {

constexpr int kClients = 50;
constexpr int kRequests = 200;  // per client and run
constexpr int kKeywords = 50;

// A round trip whose reply must not be an error.
void answered(int fd, const std::string& line, std::string& reply) {
  bench::round_trip(fd, line, reply);
  if (reply.find("\"error\":{\"code\":-32") != std::string::npos) {
    std::fprintf(stderr, "bridge load bench: %s", reply.c_str());
    std::abort();
  }
}

int thread_count() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  }
  return 0;
}

struct Server {
  bench::BridgeServer bridge;
  std::string read_project;   // the board read
  std::string write_project;  // where keywords are added
  std::string write_keyword;  // whose phrase is edited
};

std::int64_t add_project(storage::Connection& conn, const char* name, quor_core::TimePoint now) {
  namespace repos = storage::repos;
  repos::NewProject p(quor_core::Store::Apple, repos::ProjectKind::Mine, name, "us");
  const auto project = bench::must_ok(
      repos::insert_project(conn, p.with_store_app_id(std::string("app ") + name), now));
  bench::must_ok(repos::replace_project_markets(conn, project.id, std::vector<std::string>{"us"}));
  return project.id;
}

void seed(engine::Engine& engine, Server& s) {
  namespace repos = storage::repos;
  auto guard = bench::must_ok(engine.db().lock());
  storage::Connection& conn = *guard;
  const auto now = engine.clock().now();
  const std::int64_t read_project = add_project(conn, "Sleep App", now);
  for (int i = 0; i < kKeywords; ++i) {
    const std::string label = "sleep sound " + std::to_string(i);
    const auto keyword = bench::must_ok(
        repos::insert_keyword(conn, read_project, label, repos::KeywordSource::Manual,
                              quor_core::KeywordSection::Listing, now));
    bench::must_ok(
        repos::upsert_term(conn, keyword.id, "us", label, repos::TermSource::Verbatim, now));
  }
  s.read_project = std::to_string(read_project);
  const std::int64_t write_project = add_project(conn, "Focus App", now);
  s.write_project = std::to_string(write_project);
  s.write_keyword =
      std::to_string(bench::must_ok(repos::insert_keyword(conn, write_project, "focus",
                                                          repos::KeywordSource::Manual,
                                                          quor_core::KeywordSection::Listing, now))
                         .id);
}

Server& server() {
  static Server built = [] {
    Server s;
    s.bridge = bench::start_bridge_server([&](engine::Engine& engine) { seed(engine, s); });
    return s;
  }();
  return built;
}

bool is_write(int n, bool mixed) {
  return mixed && n % 4 == 3;
}

// The reads' methods, in the order request_line turns through them.
constexpr std::array<const char*, 3> kReadMethods = {"snapshot", "markets", "board"};

int read_method(int client, int n) {
  return (client + n) % 3;
}

std::string request_line(int client, int n, bool mixed, const Server& s) {
  if (is_write(n, mixed) && (n / 4) % 2 == 1) {
    static std::atomic<int> edited = 0;
    return R"({"id":1,"method":"dispatch","params":{"action":{"type":"term.set","keywordId":")" +
           s.write_keyword + R"(","market":"us","phrase":"focus )" + std::to_string(edited++) +
           R"("}}})" + "\n";
  }
  if (is_write(n, mixed)) {
    static std::atomic<int> added = 0;
    return R"({"id":1,"method":"dispatch","params":{"action":{"type":"keyword.add","projectId":")" +
           s.write_project + R"(","label":"added )" + std::to_string(added++) +
           R"(","localize":false,"section":"listing"}}})" + "\n";
  }
  switch (read_method(client, n)) {
    case 0:
      return "{\"id\":1,\"method\":\"get_snapshot\"}\n";
    case 1:
      return "{\"id\":1,\"method\":\"list_markets\",\"params\":{\"store\":\"apple\"}}\n";
    default:
      return R"({"id":1,"method":"get_board","params":{"projectId":")" + s.read_project + "\"}}\n";
  }
}

// Nothing runs the jobs that keyword.add queues here (their checks would
// reach the real stores): this stand-in for the job runner takes each one
// as it comes and ends it, one hold of the writer's lock each, so the
// queue, which the snapshot lists whole, stays the size it has in use
// instead of growing with every write of the run.
class JobRunnerStandIn {
 public:
  explicit JobRunnerStandIn(engine::Engine& engine)
      : thread_([&engine](std::stop_token stop) {
          namespace repos = storage::repos;
          while (!stop.stop_requested()) {
            const auto now = engine.clock().now();
            const bool ended = [&] {
              auto db = bench::must_ok(engine.db().lock());
              const auto next = bench::must_ok(repos::next_queued_job(*db, {}));
              if (!next) return false;
              bench::must_ok(repos::claim_job(*db, next->id, now));
              bench::must_ok(repos::finish_job(*db, next->id, repos::JobState::Done, {}, now));
              return true;
            }();
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}

 private:
  std::jthread thread_;
};

void run_clients(benchmark::State& state, bool mixed) {
  Server& s = server();
  const JobRunnerStandIn runner(*s.bridge.engine);
  std::vector<double> latencies, reads, writes;
  std::array<std::vector<double>, kReadMethods.size()> by_method;
  double seconds = 0;
  int peak_threads = 0;
  for (auto _ : state) {
    std::vector<int> fds;
    std::string buffer;
    for (int i = 0; i < kClients; ++i) {
      fds.push_back(bench::connect_to(s.bridge.socket()));
      answered(fds.back(), s.bridge.auth, buffer);
    }
    std::atomic<bool> running = true;
    std::thread sampler([&] {
      while (running) {
        peak_threads = std::max(peak_threads, thread_count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    std::vector<std::vector<double>> per_client(kClients), client_reads(kClients),
        client_writes(kClients);
    std::vector<std::array<std::vector<double>, kReadMethods.size()>> client_methods(kClients);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        std::string reply;
        for (int n = 0; n < kRequests; ++n) {
          const std::string line = request_line(c, n, mixed, s);
          const auto sent = std::chrono::steady_clock::now();
          answered(fds[c], line, reply);
          const double ms =
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                  .count();
          per_client[c].push_back(ms);
          (is_write(n, mixed) ? client_writes : client_reads)[c].push_back(ms);
          if (!is_write(n, mixed)) client_methods[c][read_method(c, n)].push_back(ms);
        }
      });
    }
    for (auto& client : clients) client.join();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    running = false;
    sampler.join();
    for (auto& got : per_client) latencies.insert(latencies.end(), got.begin(), got.end());
    for (auto& got : client_reads) reads.insert(reads.end(), got.begin(), got.end());
    for (auto& got : client_writes) writes.insert(writes.end(), got.begin(), got.end());
    for (auto& methods : client_methods) {
      for (std::size_t m = 0; m < methods.size(); ++m) {
        by_method[m].insert(by_method[m].end(), methods[m].begin(), methods[m].end());
      }
    }
    for (int fd : fds) ::close(fd);
  }
  const auto at = [](std::vector<double>& sorted, double share) {
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) return 0.0;
    return sorted[static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1))];
  };
  state.counters["requests_per_s"] = static_cast<double>(latencies.size()) / seconds;
  state.counters["p50_ms"] = at(latencies, 0.5);
  state.counters["p99_ms"] = at(latencies, 0.99);
  state.counters["read_p99_ms"] = at(reads, 0.99);
  if (mixed) state.counters["write_p99_ms"] = at(writes, 0.99);
  for (std::size_t m = 0; m < kReadMethods.size(); ++m) {
    state.counters[std::string(kReadMethods[m]) + "_p99_ms"] = at(by_method[m], 0.99);
  }
  state.counters["peak_threads"] = peak_threads;
}

void BM_FiftyClientsReads(benchmark::State& state) {
  run_clients(state, false);
}
void BM_FiftyClientsMixed(benchmark::State& state) {
  run_clients(state, true);
}

}  // namespace

BENCHMARK(BM_FiftyClientsReads)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FiftyClientsMixed)->Unit(benchmark::kMillisecond)->Iterations(2);
