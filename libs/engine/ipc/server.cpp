#include "engine/ipc/server.h"

#include <unistd.h>

#include <chrono>
#include <string>
#include <system_error>

#include "engine/ipc/connection.h"
#include "engine/ipc/endpoint.h"
#include "engine/ipc/token.h"
#include "platform/private_file.h"
#include "platform/runtime_dir.h"
#include "platform/unix_listener.h"
#include "quor-core/log.h"
#include "quor-core/try.h"

namespace engine::ipc {
namespace {

constexpr std::string_view kLogTarget = "engine::ipc::server";

// After a failed accept (out of descriptors, say), so that a failure that
// repeats does not spin.
constexpr std::chrono::milliseconds kAcceptRetryPause{100};

ApiError internal(const platform::OsError& error) {
  return ApiError(ErrorCode::Internal, error.message());
}

std::expected<void, ApiError> create_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(ApiError(ErrorCode::Internal, error.message()));
  return {};
}

// Peers must run as this user: the socket's mode keeps others out, and this
// keeps out whoever can pass it anyway (root).
bool same_user(const platform::UnixStream& stream) {
  auto uid = stream.peer_uid();
  if (uid && *uid == ::geteuid()) return true;
  quor_core::log::warn(kLogTarget, "bridge client of another user refused",
                       {{"uid", uid ? std::to_string(*uid) : uid.error().message()}});
  return false;
}

void accept_bridge_clients(platform::UnixListener listener, const std::shared_ptr<Engine>& engine,
                           const std::string& token, WorkerPool& workers, ThreadGroup& connections,
                           std::stop_token stop) {
  while (true) {
    auto accepted = listener.accept(stop);
    if (!accepted) {
      quor_core::log::warn(kLogTarget, "pipe connect failed",
                           {{"error", accepted.error().message()}});
      engine->clock().sleep(kAcceptRetryPause, stop);
      continue;
    }
    if (!*accepted) return;  // stopped
    if (!same_user(**accepted)) continue;
    // Each connection keeps its own copies: it may outlive this loop.
    connections.spawn(
        [stream = std::move(**accepted), engine, token, &workers](std::stop_token closing) mutable {
          serve_bridge_connection(std::move(stream), engine, token, workers, closing);
        });
  }
}

}  // namespace

BridgeHandle::~BridgeHandle() {
  stop_accepting();
  connections_.request_stop_and_join();
}

void BridgeHandle::stop_accepting() {
  accept_loop_.request_stop();
  if (accept_loop_.joinable()) accept_loop_.join();
}

std::expected<std::unique_ptr<BridgeHandle>, ApiError> start_bridge_server(
    std::shared_ptr<Engine> engine) {
  const std::filesystem::path data_dir = engine->config().data_dir;
  TRY(create_folder(data_dir));
  auto runtime_dir = platform::runtime_dir();
  if (!runtime_dir) return std::unexpected(internal(runtime_dir.error()));
  auto listener = platform::UnixListener::bind(*runtime_dir / endpoint_name(data_dir));
  if (!listener) return std::unexpected(internal(listener.error()));

  auto token = new_token();
  if (!token) return std::unexpected(internal(token.error()));
  const auto token_file = data_dir / kTokenFileName;
  if (auto written = platform::write_private_file(token_file, *token); !written) {
    return std::unexpected(internal(written.error()));
  }

  auto handle = std::make_unique<BridgeHandle>(listener->path(), token_file);
  quor_core::log::info(kLogTarget, "MCP bridge server listening",
                       {{"socket", handle->socket_path().string()}});
  handle->accept_loop_ =
      std::jthread([listener = *std::move(listener), engine = std::move(engine),
                    token = *std::move(token), &workers = handle->workers_,
                    &connections = handle->connections_](std::stop_token stop) mutable {
        accept_bridge_clients(std::move(listener), engine, token, workers, connections, stop);
      });
  return handle;
}

}  // namespace engine::ipc
