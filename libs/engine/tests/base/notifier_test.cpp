/*
 * Tests Notifier: pending notifications merge into one, and waits end on notification, timeout or
 * stop.
 */
#include "engine/base/notifier.h"

#include <gtest/gtest.h>

#include <thread>

namespace engine {
namespace {

using std::chrono::hours;
using std::chrono::nanoseconds;

TEST(Notifier, ANotificationBeforeTheWaitIsKeptOnceForIt) {
  Notifier wake;
  wake.notify();
  wake.notify();
  EXPECT_TRUE(wake.wait_for(hours(1)));
  // The two notifies merged and the first wait consumed them, so a zero timeout returns false at
  // once.
  EXPECT_FALSE(wake.wait_for(nanoseconds(0)));
}

TEST(Notifier, WakesAWaiterOnAnotherThreadAndGivesUpOnStop) {
  Notifier wake;
  std::jthread notifier([&] { wake.notify(); });
  EXPECT_TRUE(wake.wait_for(hours(1)));

  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(wake.wait_for(hours(1), stop.get_token()));
}

}  // namespace
}  // namespace engine
