#include "engine/ipc/bridge_connection.h"

namespace engine::ipc {

BridgeConnection::BridgeConnection(std::shared_ptr<Engine> engine, std::string token,
                                   platform::UnixStream socket, std::function<void()> wake_loop,
                                   std::shared_ptr<ByteBudget> budget)
    : engine_(std::move(engine)),
      token_(std::move(token)),
      socket_(std::move(socket)),
      replies_(
          [this](std::string_view line) -> std::optional<std::size_t> {
            auto wrote = socket_.write_now(line);
            if (!wrote) return std::nullopt;
            return *wrote;
          },
          std::move(budget)),
      wake_loop_(std::move(wake_loop)) {}

void BridgeConnection::end_request() {
  --running_;
  // The loop may be holding back this connection's reading, or waiting for
  // its last request before it closes the socket.
  wake_loop_();
}

}  // namespace engine::ipc
