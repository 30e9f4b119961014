/*
 * Keeps pending waits in a list that one watcher thread drains, started by the first add. add
 * computes the deadline, starts the watcher if needed, queues the wait and wakes it. watch looks
 * at the job queue, answers every wait that is due, wakes the job pump and sleeps one poll
 * interval while waits remain. add and take_due share the list under one mutex, and replies are
 * pushed after the lock is released.
 */
#include "engine/ipc/wait_idle.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/ipc/envelope.h"
#include "engine/jobs/job_json.h"
#include "engine/views/snapshot.h"
#include "storage/repos/jobs.h"

namespace engine::ipc {
namespace {

bool queue_idle(const Engine& engine) {
  {
    // The stored active jobs are read under the database lock, which is released before the
    // in-memory job count is read.
    auto lock = engine.db().lock();
    if (!lock) return false;
    auto active = storage::repos::list_active_jobs(**lock);
    if (!active || !active->empty()) return false;
  }
  return engine.jobs().size() == 0;
}

std::string wait_reply(const Engine& engine, const nlohmann::json& id, bool idle) {
  auto snapshot = views::get_snapshot(engine);
  if (!snapshot) {
    return encode_response(id, std::unexpected(RpcError::method_failed(snapshot.error())));
  }
  return encode_response(
      id, nlohmann::json{{"idle", idle}, {"jobs", jobs::jobs_to_value(snapshot->jobs)}});
}

}  // namespace

std::chrono::milliseconds wait_timeout(const nlohmann::json& params) {
  if (!params.is_object()) return kDefaultWaitTimeout;
  auto timeout = params.find("timeoutMs");
  // For example, timeoutMs 5000 gives 5000 ms and 900000 gives 600000 ms, while -1 or 1.5 fail
  // is_number_unsigned and give the default.
  if (timeout == params.end() || !timeout->is_number_unsigned()) return kDefaultWaitTimeout;
  const auto millis = timeout->get<std::uint64_t>();
  return std::chrono::milliseconds(
      std::min<std::uint64_t>(millis, static_cast<std::uint64_t>(kMaxWaitTimeout.count())));
}

IdleWaits::~IdleWaits() {
  if (!watcher_.joinable()) return;
  watcher_.request_stop();
  watcher_.join();
}

std::expected<void, ApiError> IdleWaits::add(RequestScope request, const Request& wait) {
  const auto deadline = engine_.clock().monotonic_now() + wait_timeout(wait.params.get());
  std::lock_guard lock(mutex_);
  if (!watcher_.joinable()) {
    // The watcher starts with the first wait and stays for later ones, even after the list
    // empties.
    auto started = start_thread_([this](std::stop_token stop) { watch(stop); });
    if (!started) return std::unexpected(ApiError(ErrorCode::Internal, started.error().message()));
    watcher_ = *std::move(started);
  }
  pending_.push_back({std::move(request), wait.id, deadline});
  added_.notify_one();
  return {};
}

void IdleWaits::watch(std::stop_token stop) {
  while (true) {
    {
      std::unique_lock lock(mutex_);
      // Sleeps until a wait is added or a stop is requested; a stop with waits still listed goes
      // on, so that take_due answers them all.
      added_.wait(lock, stop, [&] { return !pending_.empty(); });
      if (stop.stop_requested() && pending_.empty()) return;
    }
    const bool idle = queue_idle(engine_);
    for (Pending& due : take_due(idle, stop)) answer(due, idle);
    // After a stop every listed wait has just been taken and answered, so nothing is left to
    // watch.
    if (stop.stop_requested()) return;
    std::unique_lock lock(mutex_);
    if (pending_.empty()) continue;
    lock.unlock();
    engine_.pump_wake().notify();
    engine_.clock().sleep(kWaitPollInterval, stop);
  }
}

std::vector<IdleWaits::Pending> IdleWaits::take_due(bool idle, std::stop_token stop) {
  const auto now = engine_.clock().monotonic_now();
  std::vector<Pending> due;
  std::lock_guard lock(mutex_);
  // A wait is due when the queue is idle, the watcher is stopping, its deadline has passed, or its
  // connection's requests were asked to stop; e.g. a deadline at 5 s is due at a look at 5.01 s
  // even with jobs still running.
  auto ready = [&](const Pending& p) {
    return idle || stop.stop_requested() || now >= p.deadline ||
           p.request.connection().request_stop_token().stop_requested();
  };
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (!ready(*it)) {
      ++it;
      continue;
    }
    due.push_back(std::move(*it));
    it = pending_.erase(it);
  }
  return due;
}

void IdleWaits::answer(Pending& pending, bool idle) const {
  // Runs with the list unlocked, so a slow snapshot or push never holds up add.
  pending.request.connection().replies().push(wait_reply(engine_, pending.id.get(), idle));
}

}  // namespace engine::ipc
