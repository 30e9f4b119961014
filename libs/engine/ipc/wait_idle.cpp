#include "engine/ipc/wait_idle.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/views/job_json.h"
#include "engine/views/snapshot.h"
#include "quor-core/try.h"
#include "storage/repos/jobs.h"

namespace engine::ipc {
namespace {

bool queue_idle(const Engine& engine) {
  {
    auto lock = engine.db().lock();
    if (!lock) return false;
    auto active = storage::repos::list_active_jobs(**lock);
    if (!active || !active->empty()) return false;
  }
  return engine.jobs().size() == 0;
}

bool wait_until_idle(const Engine& engine, std::chrono::milliseconds timeout,
                     std::stop_token stop) {
  const quor_core::Clock& clock = engine.clock();
  const auto deadline = clock.monotonic_now() + timeout;
  while (true) {
    if (queue_idle(engine)) return true;
    if (clock.monotonic_now() >= deadline) return false;
    engine.pump_wake().notify();
    if (!clock.sleep(kWaitPollInterval, stop)) return false;
  }
}

}  // namespace

std::chrono::milliseconds wait_timeout(const nlohmann::json& params) {
  if (!params.is_object()) return kDefaultWaitTimeout;
  auto timeout = params.find("timeoutMs");
  if (timeout == params.end() || !timeout->is_number_unsigned()) return kDefaultWaitTimeout;
  const auto millis = timeout->get<std::uint64_t>();
  return std::chrono::milliseconds(
      std::min<std::uint64_t>(millis, static_cast<std::uint64_t>(kMaxWaitTimeout.count())));
}

std::expected<nlohmann::json, ApiError> wait_idle(const Engine& engine,
                                                  const nlohmann::json& params,
                                                  std::stop_token stop) {
  const bool idle = wait_until_idle(engine, wait_timeout(params), stop);
  const auto snapshot = TRY(views::get_snapshot(engine));
  return nlohmann::json{{"idle", idle}, {"jobs", views::jobs_to_value(snapshot.jobs)}};
}

}  // namespace engine::ipc
