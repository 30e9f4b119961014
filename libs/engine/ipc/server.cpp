/*
 * Brings up the bridge server in a fixed order: the data folder, the listening socket in the
 * runtime folder, a fresh token written as a private file in the data folder, then the loop that
 * serves clients. A failed step returns an internal error with the system's text, and no later
 * step runs. BridgeHandle keeps the socket and token paths for callers and owns the loop.
 */
#include "engine/ipc/server.h"

#include <string>
#include <system_error>

#include "engine/ipc/bridge_loop.h"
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

ApiError internal(const platform::OsError& error) {
  return ApiError(ErrorCode::Internal, error.message());
}

std::expected<void, ApiError> create_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(ApiError(ErrorCode::Internal, error.message()));
  return {};
}

}  // namespace

BridgeHandle::BridgeHandle(std::filesystem::path socket_path, std::filesystem::path token_file,
                           std::unique_ptr<BridgeLoop> loop)
    : socket_path_(std::move(socket_path)),
      token_file_(std::move(token_file)),
      loop_(std::move(loop)) {}

BridgeHandle::~BridgeHandle() = default;

void BridgeHandle::stop_accepting() {
  loop_->stop_accepting();
}

std::expected<std::unique_ptr<BridgeHandle>, ApiError> start_bridge_server(
    std::shared_ptr<Engine> engine, BridgeLimits limits) {
  // Copied out before engine is moved into the loop below.
  const std::filesystem::path data_dir = engine->config().data_dir;
  TRY(create_folder(data_dir));
  auto runtime_dir = platform::runtime_dir();
  if (!runtime_dir) return std::unexpected(internal(runtime_dir.error()));
  // The bind fails while another process serves this data folder, so a second start returns here
  // before the token file is touched.
  auto listener = platform::UnixListener::bind(*runtime_dir / endpoint_name(data_dir));
  if (!listener) return std::unexpected(internal(listener.error()));
  // Read while the listener is still here; it is moved into the loop below.
  const std::filesystem::path socket_path = listener->path();

  auto token = new_token();
  if (!token) return std::unexpected(internal(token.error()));
  const auto token_file = data_dir / kTokenFileName;
  // The token is written after the bind and before the loop starts, so the file is in place before
  // any client can be served.
  if (auto written = platform::write_private_file(token_file, *token); !written) {
    return std::unexpected(internal(written.error()));
  }

  auto loop = TRY(BridgeLoop::start(*std::move(listener), std::move(engine), *std::move(token),
                                    std::move(limits)));
  quor_core::log::info(kLogTarget, "MCP bridge server listening",
                       {{"socket", socket_path.string()}});
  return std::make_unique<BridgeHandle>(socket_path, token_file, std::move(loop));
}

}  // namespace engine::ipc
