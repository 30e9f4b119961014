#pragma once

// Engine tests that reach the stores: an engine whose store clients point
// at one fake store host, a job double, and app cards.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/throttle_pauser.h"
#include "engine/core/engine_config.h"
#include "libs/engine/tests/engine_fixture.h"
#include "quor-core/app_summary.h"
#include "tests/fakes/fake_server.h"

namespace engine::testing {

// App Store search answers under "/search-service", lookups at the root,
// product pages under "/web" and Google Play pages under "/play".
struct FakeStoreHost {
  EngineConfig engine_config() const;

  fakes::FakeServer server;
};

// The fake host is a base listed first, so it is up before the engine.
class StoreEngineTest : protected FakeStoreHost, public EngineTest {
 protected:
  StoreEngineTest() : EngineTest(nullptr, engine_config()) {}

  // The requests that reached `path`, in order.
  std::vector<fakes::Request> requests_to(std::string_view path) const;
};

inline constexpr std::string_view kPlayDetailsPath = "/play/store/apps/details";

// A running job whose throttle pauses take no time (a pause scale of 0):
// each pause is recorded as the step of the ladder it stands for.
class FakeJob final : public ThrottlePauser {
 public:
  std::stop_token stop_token() const override { return stop_.get_token(); }
  std::expected<void, ApiError> pause_for_throttle(const ApiError& throttled) const override;
  void reset_throttle_streak() const override { streak_.exchange(0); }

  void cancel() { stop_.request_stop(); }
  // The next pause stops the job and then ends as if it had run out.
  void stop_during_next_pause() { stop_in_pause_ = true; }

  std::uint32_t streak() const { return streak_.load(); }
  std::vector<std::chrono::minutes> pauses() const;

 private:
  mutable std::stop_source stop_;
  mutable std::atomic<std::uint32_t> streak_{0};
  mutable std::atomic<bool> stop_in_pause_{false};
  mutable std::mutex mutex_;
  mutable std::vector<std::chrono::minutes> pauses_;
};

// A card with a name and a rating count only.
quor_core::AppSummary app_card(quor_core::Store store, std::string id,
                               std::uint64_t rating_count = 0);

}  // namespace engine::testing
