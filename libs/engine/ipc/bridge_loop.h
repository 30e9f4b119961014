#pragma once

// The bridge server's one I/O thread. It waits on every client socket at
// once (epoll): it accepts clients, reads their requests, answers the
// helpers, hands the other requests to a fixed pool of workers (or to the
// idle waits), and writes what a reply queue could not write at once.
// Methods that stay local and those that may wait on the outside have
// workers of their own. The event fan-out and the idle waits have one
// thread each. So the server's threads do not grow with its clients, an
// idle client costs no thread, and every bound of BridgeLimits is kept here.
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/ipc/bridge_limits.h"
#include "engine/ipc/byte_budget.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/notifications.h"
#include "engine/ipc/wait_idle.h"
#include "platform/unique_fd.h"
#include "platform/unix_listener.h"
#include "quor-core/threads/task_pool.h"

namespace engine::ipc {

class BridgeLoop {
 public:
  // Serves the clients of `listener`; fails when the loop's thread or its
  // poller cannot start.
  static std::expected<std::unique_ptr<BridgeLoop>, ApiError> start(platform::UnixListener listener,
                                                                    std::shared_ptr<Engine> engine,
                                                                    std::string token,
                                                                    BridgeLimits limits);

  BridgeLoop(const BridgeLoop&) = delete;
  BridgeLoop& operator=(const BridgeLoop&) = delete;
  // Lets every client go (their running requests are asked to stop) and
  // waits for all of the server's threads.
  ~BridgeLoop();

  // Closes the listener: once this returns the socket file is gone and no
  // new client can connect. Connections being served go on.
  void stop_accepting();

 private:
  class Mailbox;
  using Clock = ClientConnection::Clock;

  BridgeLoop(platform::UnixListener listener, std::shared_ptr<Engine> engine, std::string token,
             BridgeLimits limits, platform::UniqueFd poller, std::shared_ptr<Mailbox> mailbox);

  void run(std::stop_token stop);
  void accept_clients();
  void add_client(platform::UnixStream stream);
  // Lets the oldest client that has not authenticated go to make room for
  // a new one; false when every client has authenticated.
  bool make_room();
  // Reads and answers what the client has sent, as far as its bounds let
  // it; closes the connection once it has ended and everything is out.
  void serve(std::uint64_t id);
  void answer(ClientConnection& client, Request request);
  void run_on_worker(ClientConnection& client, Request request);
  void end_reading(ClientConnection& client);
  bool held_back(const ClientConnection& client) const;
  void let_go(std::uint64_t id, std::string_view why);
  void close(std::uint64_t id);
  void check_deadlines();
  bool watch(int fd, std::uint32_t events, std::uint64_t tag);

  const std::shared_ptr<Engine> engine_;
  const std::string token_;
  const BridgeLimits limits_;
  const platform::UniqueFd poller_;
  const std::shared_ptr<Mailbox> mailbox_;
  const std::shared_ptr<ByteBudget> budget_;  // shared by every connection
  std::mutex listener_mutex_;
  std::optional<platform::UnixListener> listener_;  // under listener_mutex_
  bool refusing_ = false;                           // at the connection cap, told the log
  std::uint64_t next_id_;
  std::unordered_map<std::uint64_t, ClientConnection> clients_;  // the loop's alone
  Clock::time_point next_check_;
  // Declared after what their threads use, so they end before it goes.
  EventFanout fanout_;
  IdleWaits waits_;
  quor_core::TaskPool workers_;          // methods that stay local
  quor_core::TaskPool outside_workers_;  // methods that may wait on the outside
  std::jthread thread_;
};

}  // namespace engine::ipc
