#pragma once

// A bridge server for the bridge benchmarks: an engine over a fresh database
// in a temporary folder (its runtime folder too), and what a client needs to
// reach it.
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "bench/must.h"
#include "engine/core/engine.h"
#include "engine/ipc/server.h"
#include "platform/memory_secret_storage.h"
#include "quor-core/clock.h"
#include "storage/db.h"

namespace bench {

inline int connect_to(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::perror("bridge bench: connect");
    std::abort();
  }
  return fd;
}

// Sends `line` and reads one line back into `reply`; a failure ends the
// benchmark.
inline void round_trip(int fd, const std::string& line, std::string& reply) {
  if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
    std::perror("bridge bench: send");
    std::abort();
  }
  reply.clear();
  char chunk[16384];
  while (reply.empty() || reply.back() != '\n') {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) {
      std::perror("bridge bench: read");
      std::abort();
    }
    reply.append(chunk, static_cast<std::size_t>(got));
  }
}

struct BridgeServer {
  std::filesystem::path folder;
  std::shared_ptr<engine::Engine> engine;
  std::unique_ptr<engine::ipc::BridgeHandle> bridge;
  std::string auth;  // the auth request line, line feed included

  std::string socket() const { return bridge->socket_path().string(); }
};

// `seed` writes what the benchmark needs before the server starts.
inline BridgeServer start_bridge_server(const std::function<void(engine::Engine&)>& seed = {}) {
  BridgeServer s;
  char folder[] = "/tmp/bridge-bench-XXXXXX";
  s.folder = ::mkdtemp(folder);
  ::setenv("XDG_RUNTIME_DIR", s.folder.c_str(), 1);
  auto clock = std::make_shared<quor_core::SystemClock>();
  auto http = must_ok(store_http::PacedHttpClient::build({}, clock));
  engine::EngineConfig config;
  config.data_dir = s.folder / "data";
  s.engine = must_ok(
      engine::Engine::create(config, must_ok(storage::open_database(s.folder / "bench.db")),
                             std::move(http), std::make_shared<platform::MemorySecretStorage>()));
  if (seed) seed(*s.engine);
  s.bridge = must_ok(engine::ipc::start_bridge_server(s.engine));
  std::ifstream token_file(s.bridge->token_file());
  std::stringstream token;
  token << token_file.rdbuf();
  s.auth = R"({"id":0,"method":"auth","params":{"token":")" + token.str() + "\"}}\n";
  return s;
}

}  // namespace bench
