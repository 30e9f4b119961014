// The bridge's request rate against a plain C echo server doing the same
// newline framing, in turns within one run: 8 clients, each sending a line
// and reading its answer, over and over. "ping" is answered on the reader
// thread; "get_snapshot" runs on a worker and reads the database. The
// counters give each rate divided by the echo server's.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bridge_server.h"

namespace {

constexpr int kClients = 8;
constexpr int kRoundTrips = 2000;  // per client and turn

// The echo server: one thread per client, each line written back as it
// came, line feed included.
void* echo_client(void* arg) {
  const int fd = static_cast<int>(reinterpret_cast<intptr_t>(arg));
  char buffer[8192];
  size_t held = 0;
  for (;;) {
    const ssize_t got = read(fd, buffer + held, sizeof buffer - held);
    if (got <= 0) break;
    held += static_cast<size_t>(got);
    size_t start = 0;
    for (char* end; (end = static_cast<char*>(memchr(buffer + start, '\n', held - start)));) {
      const size_t line_end = static_cast<size_t>(end - buffer) + 1;
      if (send(fd, buffer + start, line_end - start, MSG_NOSIGNAL) < 0) break;
      start = line_end;
    }
    memmove(buffer, buffer + start, held - start);
    held -= start;
  }
  close(fd);
  return nullptr;
}

void* echo_accept(void* arg) {
  const int listener = static_cast<int>(reinterpret_cast<intptr_t>(arg));
  for (;;) {
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) return nullptr;
    pthread_t thread;
    pthread_create(&thread, nullptr, echo_client,
                   reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
    pthread_detach(thread);
  }
}

std::string start_echo_server(const std::filesystem::path& folder) {
  const std::string path = (folder / "echo.sock").string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 64) != 0) {
    std::perror("bridge bench: echo server");
    std::abort();
  }
  pthread_t thread;
  pthread_create(&thread, nullptr, echo_accept,
                 reinterpret_cast<void*>(static_cast<intptr_t>(listener)));
  pthread_detach(thread);
  return path;
}

// Seconds for every client to make its round trips at once.
double turn(const std::vector<int>& clients, const std::string& line) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int fd : clients) {
    threads.emplace_back([fd, &line] {
      std::string buffer;
      for (int i = 0; i < kRoundTrips; ++i) bench::round_trip(fd, line, buffer);
    });
  }
  for (auto& thread : threads) thread.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Servers {
  bench::BridgeServer bridge;
  std::vector<int> echo_clients;
  std::vector<int> bridge_clients;
};

Servers& servers() {
  static Servers built = [] {
    Servers s{bench::start_bridge_server(), {}, {}};
    const std::string echo_path = start_echo_server(s.bridge.folder);
    std::string buffer;
    for (int i = 0; i < kClients; ++i) {
      s.echo_clients.push_back(bench::connect_to(echo_path));
      s.bridge_clients.push_back(bench::connect_to(s.bridge.socket()));
      bench::round_trip(s.bridge_clients.back(), s.bridge.auth, buffer);
    }
    return s;
  }();
  return built;
}

void BM_BridgeVsEcho(benchmark::State& state) {
  Servers& s = servers();
  const std::string ping = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n";
  const std::string snapshot = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"get_snapshot\"}\n";
  double echo_s = 0, ping_s = 0, snapshot_s = 0;
  for (auto _ : state) {
    echo_s += turn(s.echo_clients, ping);
    ping_s += turn(s.bridge_clients, ping);
    snapshot_s += turn(s.bridge_clients, snapshot);
  }
  const double trips = static_cast<double>(state.iterations()) * kClients * kRoundTrips;
  state.counters["echo_per_s"] = trips / echo_s;
  state.counters["ping_per_s"] = trips / ping_s;
  state.counters["snapshot_per_s"] = trips / snapshot_s;
  state.counters["ping_ratio"] = echo_s / ping_s;
  state.counters["snapshot_ratio"] = echo_s / snapshot_s;
}

}  // namespace

BENCHMARK(BM_BridgeVsEcho)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
