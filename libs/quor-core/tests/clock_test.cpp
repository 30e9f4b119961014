/*
 * Tests that SystemClock sleeps can be skipped or cut short by a stop request, and that
 * ManualClock advances both of its readings on each sleep and records it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <thread>

#include "quor-core/clock.h"

namespace quor_core {
namespace {

using namespace std::chrono_literals;

TEST(SystemClockTest, ZeroSleepReturnsAtOnceAndStopEndsASleep) {
  const SystemClock clock;
  EXPECT_TRUE(clock.sleep(0ns));
  std::stop_source stop;
  // Whether the stop comes before or during the sleep, the sleep ends early.
  std::jthread stopper([&stop] { stop.request_stop(); });
  // A sleep ended by a stop returns false.
  EXPECT_FALSE(clock.sleep(std::chrono::hours(1), stop.get_token()));
  const auto first = clock.monotonic_now();
  EXPECT_LE(first, clock.monotonic_now());
}

TEST(ManualClockTest, SleepingMovesBothReadings) {
  // The wall reading starts at 1,000 ms and the monotonic one at zero, so a 90 s sleep gives 90 s
  // and 91,000 ms.
  const ManualClock clock(1'000);
  EXPECT_TRUE(clock.sleep(90s));
  EXPECT_EQ(clock.monotonic_now(), 90s);
  EXPECT_EQ(clock.now_millis(), 91'000);
  EXPECT_EQ(clock.sleeps(), std::vector<std::chrono::nanoseconds>{90s});
}

}  // namespace
}  // namespace quor_core
