/*
 * Drives RateLimiter on a manual clock, covering per-source slot spacing, the interval scale and
 * fast mode, and jitter clamping. It also covers how throttled answers and successes move the
 * multiplier and the pause. With the default LimiterConfig the traces below use 1.2 s and 0.85 s
 * spacings, a multiplier ceiling of 4 and runs of 20 successes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "quor-core/clock.h"
#include "quor-core/log.h"
#include "store-http/rate_limiter.h"

namespace store_http {
namespace {

using namespace std::chrono_literals;
using quor_core::ManualClock;
using std::chrono::nanoseconds;

class RateLimiterTest : public ::testing::Test {
 protected:
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
  RateLimiter limiter_{LimiterConfig{}, clock_};

  std::chrono::seconds throttle(std::optional<std::uint64_t> retry_after = std::nullopt) {
    return limiter_.on_throttled(429, retry_after).pause;
  }
  // Holds only for an unregistered source in normal mode: with jitter 0, the estimate is 1.2 s
  // times the multiplier.
  double multiplier() const { return limiter_.interval_estimate("any") / 1200ms; }
};

TEST_F(RateLimiterTest, SpacesSlotsOfOneSourceOnly) {
  EXPECT_EQ(limiter_.acquire("apple-search"), 0ns);
  // Each call reserves the next 1.2 s, giving waits of 0, 1.2 s and 2.4 s.
  EXPECT_EQ(limiter_.acquire("apple-search"), 1200ms);
  EXPECT_EQ(limiter_.acquire("apple-search"), 2400ms);
  EXPECT_EQ(limiter_.acquire("apple-itunes"), 0ns);  // sources never wait for each other

  limiter_.set_fast(true);
  EXPECT_EQ(limiter_.acquire("apple-web"), 0ns);
  EXPECT_EQ(limiter_.acquire("apple-web"), 850ms);
}

TEST(RateLimiterScale, ScalesEverySpacing) {
  RateLimiter limiter(LimiterConfig{.interval_scale = 0.5}, std::make_shared<ManualClock>());
  limiter.set_policy("google-play", {.jitter = 0, .interval = 1s, .fast_interval = 500ms});
  EXPECT_EQ(limiter.acquire("apple-search"), 0ns);
  // Half of 1.2 s. The policy's 1 s likewise becomes 500 ms, and in fast mode its 500 ms becomes
  // 250 ms while the default's 850 ms becomes 425 ms.
  EXPECT_EQ(limiter.acquire("apple-search"), 600ms);
  EXPECT_EQ(limiter.acquire("google-play"), 0ns);
  EXPECT_EQ(limiter.acquire("google-play"), 500ms);
  limiter.set_fast(true);
  EXPECT_EQ(limiter.default_interval_estimate(), 425ms);
  EXPECT_EQ(limiter.interval_estimate("google-play"), 250ms);
}

TEST_F(RateLimiterTest, ASlotInThePastStartsNow) {
  EXPECT_EQ(limiter_.acquire("apple-search"), 0ns);
  clock_->advance(5s);
  // The slot ending at 1.2 s is past at 5 s, so this call starts at once and reserves up to 6.2 s.
  EXPECT_EQ(limiter_.acquire("apple-search"), 0ns);
  clock_->advance(1s);
  EXPECT_EQ(limiter_.acquire("apple-search"), 200ms);  // next_free was now + 1.2 s
}

TEST_F(RateLimiterTest, JitterFollowsTheGeneratorAndIsClamped) {
  limiter_.set_policy("google-play", {.jitter = 1.5, .interval = 1s, .fast_interval = 500ms});
  limiter_.set_policy("calm", {.jitter = -2.0, .interval = 1s, .fast_interval = 500ms});
  EXPECT_EQ(limiter_.acquire("google-play"), 0ns);
  // Jitter 1.5 acts as 1.0: 1 s x (1 + u) with the first two draws.
  EXPECT_EQ(limiter_.acquire("google-play"), 1052790873ns);
  // The first call already drew, so waits accumulate: the third waits for both earlier jittered
  // intervals.
  EXPECT_EQ(limiter_.acquire("google-play"), 1052790873ns + 1331120281ns);
  EXPECT_EQ(limiter_.acquire("calm"), 0ns);
  EXPECT_EQ(limiter_.acquire("calm"), 1s);  // negative jitter acts as none
  // The estimate uses the mean draw: 1 s x (1 + 1.0 x 0.5).
  EXPECT_EQ(limiter_.interval_estimate("google-play"), 1500ms);
}

TEST_F(RateLimiterTest, TheDefaultEstimateIgnoresSourcePoliciesButFollowsSpeedAndBackOff) {
  limiter_.set_policy("apple-search", {.jitter = 0, .interval = 5s, .fast_interval = 5s});
  EXPECT_EQ(limiter_.default_interval_estimate(), 1200ms);
  limiter_.set_fast(true);
  EXPECT_EQ(limiter_.default_interval_estimate(), 850ms);
  limiter_.set_fast(false);
  throttle();
  // One throttle doubles the multiplier, and the default estimate follows it to 2.4 s.
  EXPECT_EQ(limiter_.default_interval_estimate(), 2400ms);
}

TEST_F(RateLimiterTest, ThrottlingDoublesOncePerCooldownAndPausesByStreak) {
  std::vector<std::pair<std::string, std::string>> logged;
  quor_core::log::set_observer([&](const quor_core::log::Record& r) {
    if (r.message == "remote is throttling") logged = r.fields;
  });
  EXPECT_EQ(throttle(), 60s);
  clock_->advance(4s);
  // Only 4 s after the bump, so only the streak grows.
  EXPECT_EQ(throttle(), 120s);
  clock_->advance(4s);
  EXPECT_EQ(throttle(), 300s);
  quor_core::log::set_observer(nullptr);
  EXPECT_EQ(multiplier(), 2.0);  // three answers within 10 s double it once
  EXPECT_EQ(logged, (std::vector<std::pair<std::string, std::string>>{{"status", "429"},
                                                                      {"pause_secs", "300"}}));

  clock_->advance(10s);
  // 18 s after the first bump the multiplier doubles to 4, and streak 4 pauses 10 minutes.
  EXPECT_EQ(throttle(), 600s);
  EXPECT_EQ(multiplier(), 4.0);
  clock_->advance(10s);
  EXPECT_EQ(throttle(), 900s);
  EXPECT_EQ(multiplier(), 4.0);  // the ceiling
  EXPECT_EQ(throttle(), 1800s);
  // Streaks of six and more stay at the last table entry, 30 minutes.
  EXPECT_EQ(throttle(), 1800s);
  // 1.2 s x 4.
  EXPECT_EQ(limiter_.interval_estimate("any"), 4800ms);
}

TEST_F(RateLimiterTest, RetryAfterLengthensButNeverShortensThePause) {
  EXPECT_EQ(throttle(7200), 7200s);
  limiter_.on_success();
  // Retry-After 30 is shorter than streak 1's minute, so the minute wins.
  EXPECT_EQ(throttle(30), 60s);
  limiter_.on_success();
  // The largest u64 saturates instead of wrapping.
  EXPECT_EQ(throttle(18446744073709551615ull), std::chrono::seconds::max());
}

TEST_F(RateLimiterTest, SuccessEndsTheStreakAndARunHalvesTheMultiplier) {
  throttle();
  // Both throttles fall at the same instant, so only the first doubles.
  throttle();
  limiter_.on_success();
  EXPECT_EQ(throttle(), 60s);  // the streak started again
  EXPECT_EQ(multiplier(), 2.0);
  // The throttle reset the success count, so 19 successes fall one short of the run of 20.
  for (int i = 0; i < 19; ++i) limiter_.on_success();
  EXPECT_EQ(multiplier(), 2.0);
  limiter_.on_success();
  EXPECT_EQ(multiplier(), 1.0);
  limiter_.on_success();
  // At 1 the multiplier is not halved further.
  EXPECT_EQ(multiplier(), 1.0);
  EXPECT_EQ(limiter_.acquire("s"), 0ns);
  EXPECT_EQ(limiter_.acquire("s"), 1200ms);
}

}  // namespace
}  // namespace store_http
