#pragma once

// The bridge's "wait": lets an agent wait until the work it queued is done.
// One thread watches the queue for every waiting client, so a wait holds
// no worker and any number of them cost one thread.
#include <chrono>
#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/json_value.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/ipc/bridge_connection.h"
#include "engine/ipc/request.h"
#include "quor-core/threads/start_thread.h"

namespace engine::ipc {

inline constexpr std::chrono::milliseconds kDefaultWaitTimeout{120'000};
inline constexpr std::chrono::milliseconds kMaxWaitTimeout{600'000};
// Between two looks at the queue; each look also wakes the job pump.
inline constexpr std::chrono::milliseconds kWaitPollInterval{20};

// "timeoutMs" of the params when it is a non-negative JSON integer, at most
// kMaxWaitTimeout; anything else (absent, null, negative, a fraction or an
// exponent, no number) gives kDefaultWaitTimeout.
std::chrono::milliseconds wait_timeout(const nlohmann::json& params);

// Looks every kWaitPollInterval of the engine's clock until no job is
// queued or running and no job thread runs, the wait's time-out passes or
// its connection's requests are stopped, then answers {"idle", "jobs": the
// snapshot's jobs}; a snapshot that cannot be read is the wait's error. A
// queue that cannot be read counts as busy.
class IdleWaits {
 public:
  IdleWaits(const Engine& engine, quor_core::ThreadStarter start_thread)
      : engine_(engine), start_thread_(std::move(start_thread)) {}
  IdleWaits(const IdleWaits&) = delete;
  IdleWaits& operator=(const IdleWaits&) = delete;
  // Answers the waits still open as they stand (not idle) and ends the
  // watching thread.
  ~IdleWaits();

  // Answers `request` on its connection once one of the above happens.
  // Fails, answering nothing, when the watching thread cannot start.
  std::expected<void, ApiError> add(RequestScope request, const Request& wait);

 private:
  struct Pending {
    RequestScope request;
    api::JsonValue id;
    std::chrono::nanoseconds deadline;  // on the engine's monotonic clock
  };

  void watch(std::stop_token stop);
  // Takes out the waits to answer now, all of them once `stop` is set.
  std::vector<Pending> take_due(bool idle, std::stop_token stop);
  void answer(Pending& pending, bool idle) const;

  const Engine& engine_;
  const quor_core::ThreadStarter start_thread_;
  std::mutex mutex_;
  std::condition_variable_any added_;
  std::vector<Pending> pending_;
  std::jthread watcher_;  // last: it ends before the members above go
};

}  // namespace engine::ipc
