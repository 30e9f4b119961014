/*
 * Points every store endpoint of an engine config at the one fake server and picks out the
 * requests that reached a given path. FakeJob's throttle pause records a ladder step instead of
 * waiting; `mutex_` guards the recorded pauses, since pauses and reads may come from different
 * threads.
 */
#include "libs/engine/tests/store_fixture.h"

#include <array>
#include <utility>

namespace engine::testing {
namespace {

// The nth throttle in a row records the nth step; a seventh fails instead.
constexpr std::array<std::chrono::minutes, 6> kPauseLadder = {
    std::chrono::minutes(1),  std::chrono::minutes(2),  std::chrono::minutes(5),
    std::chrono::minutes(10), std::chrono::minutes(15), std::chrono::minutes(30)};

}  // namespace

EngineConfig FakeStoreHost::engine_config() const {
  const std::string base = server.base_url();
  EngineConfig config;
  config.store_endpoints = {
      .app_store_search_base = base + "/search-service",
      .app_store_lookup_base = base,
      .app_store_web_base = base + "/web",
      .play_base = base + "/play",
  };
  return config;
}

std::vector<fakes::Request> StoreEngineTest::requests_to(std::string_view path) const {
  std::vector<fakes::Request> found;
  for (fakes::Request& request : server.requests()) {
    // The path is compared exactly, without the query, and the server's order is kept.
    if (request.path == path) found.push_back(std::move(request));
  }
  return found;
}

std::expected<void, ApiError> FakeJob::pause_for_throttle(const ApiError& throttled) const {
  // The streak is counted before the check. The first throttle gives 1 and records 1 minute. At 7
  // the streak exceeds the six steps, and the call fails with RateLimited without recording a
  // pause. reset_throttle_streak sets the streak back to 0.
  const std::uint32_t streak = ++streak_;
  if (streak > kPauseLadder.size()) {
    return std::unexpected(ApiError(ErrorCode::RateLimited,
                                    "The store keeps throttling requests: " + throttled.message));
  }
  {
    std::lock_guard lock(mutex_);
    pauses_.push_back(kPauseLadder[streak - 1]);
  }
  // exchange clears the flag, so only one pause stops the job; the stop follows the recorded
  // pause, and the pause still reports success.
  if (stop_in_pause_.exchange(false)) stop_.request_stop();
  return {};
}

std::vector<std::chrono::minutes> FakeJob::pauses() const {
  std::lock_guard lock(mutex_);
  return pauses_;
}

quor_core::AppSummary app_card(quor_core::Store store, std::string id, std::uint64_t rating_count) {
  quor_core::AppSummary app;
  app.store = store;
  // The name is built from `id` before `id` is moved from.
  app.name = "App " + id;
  app.id = std::move(id);
  app.rating_count = rating_count;
  return app;
}

}  // namespace engine::testing
