#pragma once

// The state of one bridge client, shared by the connection's reader, its
// request workers and its event forwarder: the token it must show, what it
// has done so far, and the queue to its writer.
#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "engine/engine.h"
#include "engine/ipc/reply_queue.h"

namespace engine::ipc {

class BridgeConnection {
 public:
  // `write_now` lets a reply go out without the writer (ReplyQueue).
  BridgeConnection(std::shared_ptr<Engine> engine, std::string token,
                   ReplyQueue::WriteNow write_now)
      : engine_(std::move(engine)), token_(std::move(token)), replies_(std::move(write_now)) {}
  BridgeConnection(const BridgeConnection&) = delete;
  BridgeConnection& operator=(const BridgeConnection&) = delete;
  ~BridgeConnection() { stop_events(); }

  const Engine& engine() const { return *engine_; }
  const std::string& token() const { return token_; }
  ReplyQueue& replies() { return replies_; }

  // Set by the first good auth and kept for the connection's life.
  bool authenticated() const { return authenticated_.load(); }
  void set_authenticated() { authenticated_.store(true); }

  // The first call starts forwarding every engine event sent from now on;
  // later calls change nothing.
  void subscribe();

  // Ends the forwarder, and any later subscribe's at once; waits for it.
  void stop_events();

 private:
  const std::shared_ptr<Engine> engine_;
  const std::string token_;
  ReplyQueue replies_;
  std::atomic<bool> authenticated_ = false;
  std::atomic<bool> subscribed_ = false;
  std::stop_source events_stop_;
  std::mutex forwarder_mutex_;
  std::thread forwarder_;
};

}  // namespace engine::ipc
