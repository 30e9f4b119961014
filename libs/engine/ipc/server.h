#pragma once

// The bridge server: a local JSON-RPC 2.0 endpoint through which the bridge
// executable (and through it, AI clients) reaches the engine. It listens on
// a Unix-domain socket named after the data folder, open to this user only,
// and asks every client for the token that it writes to `mcp.token` in the
// data folder at every start.
#include <expected>
#include <filesystem>
#include <memory>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/ipc/bridge_limits.h"

namespace engine::ipc {

class BridgeLoop;

class BridgeHandle {
 public:
  BridgeHandle(std::filesystem::path socket_path, std::filesystem::path token_file,
               std::unique_ptr<BridgeLoop> loop);
  BridgeHandle(const BridgeHandle&) = delete;
  BridgeHandle& operator=(const BridgeHandle&) = delete;
  // Stops accepting, ends every connection (their running requests are
  // asked to stop) and waits for all of the server's threads.
  ~BridgeHandle();

  const std::filesystem::path& socket_path() const { return socket_path_; }
  const std::filesystem::path& token_file() const { return token_file_; }

  // Ends the accepting and returns once it has ended: the socket file is
  // gone and no new client can connect. Connections being served go on;
  // the token file stays.
  void stop_accepting();

 private:
  const std::filesystem::path socket_path_;
  const std::filesystem::path token_file_;
  std::unique_ptr<BridgeLoop> loop_;
};

// Creates the data folder if needed, binds the socket, then writes a fresh
// token and starts serving clients within `limits`. The socket is bound
// before the token is written, so a start that cannot serve (another
// process already serves this data folder) leaves the running server's
// token in place. Failures are internal errors with the system's text;
// nothing keeps running then.
std::expected<std::unique_ptr<BridgeHandle>, ApiError> start_bridge_server(
    std::shared_ptr<Engine> engine, BridgeLimits limits = {});

}  // namespace engine::ipc
