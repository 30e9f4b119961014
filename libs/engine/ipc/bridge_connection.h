#pragma once

// The state of one bridge client that its requests share, wherever they
// run (the server's loop, a worker, the idle waits, the event fan-out):
// its socket, the token it must show, what it has done so far, the queue
// of its outgoing lines, and the count of its requests still running.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "engine/core/engine.h"
#include "engine/ipc/byte_budget.h"
#include "engine/ipc/reply_queue.h"
#include "platform/unix_stream.h"

namespace engine::ipc {

class BridgeConnection {
 public:
  // `wake_loop` asks the server's loop to look at this connection again
  // (a request has ended, or a write has failed); any thread may call it.
  // The queued replies take their memory from `budget` (none: unbounded).
  BridgeConnection(std::shared_ptr<Engine> engine, std::string token, platform::UnixStream socket,
                   std::function<void()> wake_loop, std::shared_ptr<ByteBudget> budget = nullptr);
  BridgeConnection(const BridgeConnection&) = delete;
  BridgeConnection& operator=(const BridgeConnection&) = delete;

  const Engine& engine() const { return *engine_; }
  const std::string& token() const { return token_; }
  ReplyQueue& replies() { return replies_; }

  // Read by the server's loop alone; written through replies(). It closes
  // with the last holder of the connection, so no write can reach another
  // socket that took its number; shut down to let the client go sooner.
  platform::UnixStream& socket() { return socket_; }

  // Set by the first good auth and kept for the connection's life.
  bool authenticated() const { return authenticated_.load(); }
  void set_authenticated() { authenticated_.store(true); }

  // True for the first call only; a subscription that failed is undone so
  // that the client may try again.
  bool mark_subscribed() { return !subscribed_.exchange(true); }
  void unmark_subscribed() { subscribed_.store(false); }

  // A request of this connection runs from begin_request until its reply
  // is queued and end_request is called.
  void begin_request() { ++running_; }
  void end_request();
  std::size_t requests_running() const { return running_.load(); }

  // The stop token of every request of this connection.
  std::stop_token request_stop_token() const { return stop_.get_token(); }
  void stop_requests() { stop_.request_stop(); }

  void wake_loop() const { wake_loop_(); }

 private:
  const std::shared_ptr<Engine> engine_;
  const std::string token_;
  platform::UnixStream socket_;
  ReplyQueue replies_;
  const std::function<void()> wake_loop_;
  std::atomic<bool> authenticated_ = false;
  std::atomic<bool> subscribed_ = false;
  std::atomic<std::size_t> running_ = 0;
  std::stop_source stop_;
};

// Runs from begin_request to end_request; the reply goes before the end.
class RequestScope {
 public:
  explicit RequestScope(std::shared_ptr<BridgeConnection> connection)
      : connection_(std::move(connection)) {
    connection_->begin_request();
  }
  RequestScope(RequestScope&& other) noexcept = default;
  RequestScope& operator=(RequestScope&& other) noexcept {
    if (this != &other) {
      if (connection_) connection_->end_request();
      connection_ = std::move(other.connection_);
    }
    return *this;
  }
  RequestScope(const RequestScope&) = delete;
  RequestScope& operator=(const RequestScope&) = delete;
  ~RequestScope() {
    if (connection_) connection_->end_request();
  }

  BridgeConnection& connection() const { return *connection_; }

 private:
  std::shared_ptr<BridgeConnection> connection_;
};

}  // namespace engine::ipc
