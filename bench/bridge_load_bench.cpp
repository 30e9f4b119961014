// The bridge under many ordinary clients: 50 connections, each sending a
// request and reading its reply, over and over, all at once. "reads" turns
// through get_snapshot, list_markets and get_board on a project of 50
// keywords; "mixed" makes every fourth request a keyword.add through
// dispatch. The counters give the rate of the whole, the median and 99th
// percentile of one round trip, and the most threads the process had while
// the clients ran (sampled every millisecond).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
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
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace {

constexpr int kClients = 50;
constexpr int kRequests = 400;  // per client and run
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
  std::string project_id;
};

std::string seed(engine::Engine& engine) {
  namespace repos = storage::repos;
  auto guard = bench::must_ok(engine.db().lock());
  storage::Connection& conn = *guard;
  const auto now = engine.clock().now();
  repos::NewProject p(quor_core::Store::Apple, repos::ProjectKind::Mine, "Sleep App", "us");
  const auto project = bench::must_ok(repos::insert_project(conn, p.with_store_app_id("1"), now));
  bench::must_ok(repos::replace_project_markets(conn, project.id, std::vector<std::string>{"us"}));
  for (int i = 0; i < kKeywords; ++i) {
    const std::string label = "sleep sound " + std::to_string(i);
    const auto keyword =
        bench::must_ok(repos::insert_keyword(conn, project.id, label, repos::KeywordSource::Manual,
                                             quor_core::KeywordSection::Listing, now));
    bench::must_ok(
        repos::upsert_term(conn, keyword.id, "us", label, repos::TermSource::Verbatim, now));
  }
  return std::to_string(project.id);
}

Server& server() {
  static Server built = [] {
    Server s;
    s.bridge =
        bench::start_bridge_server([&](engine::Engine& engine) { s.project_id = seed(engine); });
    return s;
  }();
  return built;
}

std::string request_line(int client, int n, bool mixed, const std::string& project) {
  if (mixed && n % 4 == 3) {
    static std::atomic<int> added = 0;
    return R"({"id":1,"method":"dispatch","params":{"action":{"type":"keyword.add","projectId":")" +
           project + R"(","label":"added )" + std::to_string(added++) +
           R"(","localize":false,"section":"listing"}}})" + "\n";
  }
  switch ((client + n) % 3) {
    case 0:
      return "{\"id\":1,\"method\":\"get_snapshot\"}\n";
    case 1:
      return "{\"id\":1,\"method\":\"list_markets\",\"params\":{\"store\":\"apple\"}}\n";
    default:
      return R"({"id":1,"method":"get_board","params":{"projectId":")" + project + "\"}}\n";
  }
}

void run_clients(benchmark::State& state, bool mixed) {
  Server& s = server();
  std::vector<double> latencies;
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
    std::vector<std::vector<double>> per_client(kClients);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        std::string reply;
        for (int n = 0; n < kRequests; ++n) {
          const std::string line = request_line(c, n, mixed, s.project_id);
          const auto sent = std::chrono::steady_clock::now();
          answered(fds[c], line, reply);
          per_client[c].push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                  .count());
        }
      });
    }
    for (auto& client : clients) client.join();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    running = false;
    sampler.join();
    for (auto& got : per_client) latencies.insert(latencies.end(), got.begin(), got.end());
    for (int fd : fds) ::close(fd);
  }
  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double share) {
    return latencies[static_cast<std::size_t>(share * static_cast<double>(latencies.size() - 1))];
  };
  state.counters["requests_per_s"] = static_cast<double>(latencies.size()) / seconds;
  state.counters["p50_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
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
