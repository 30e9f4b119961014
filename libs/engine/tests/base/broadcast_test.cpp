/*
 * Exercises BroadcastSender and its receivers: a bounded buffer shared by subscribers that each
 * read at their own pace, with lag, emptiness, closure and stop requests reported as RecvError
 * kinds.
 */
#include "engine/base/broadcast.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace engine {
namespace {

using Kind = RecvError::Kind;

TEST(Broadcast, AReceiverThatLagsLearnsHowManyItLostAndGoesOnFromTheOldest) {
  BroadcastSender<int> sender(512);
  auto rx = sender.subscribe();
  for (int i = 0; i < 600; ++i) sender.send(i);

  auto lost = rx.try_recv();
  ASSERT_FALSE(lost.has_value());
  EXPECT_EQ(lost.error().kind, Kind::Lagged);
  // Capacity 512 and 600 sends leave 600 - 512 = 88 values overwritten, so the first read reports
  // 88 skipped and reading resumes at value 88.
  EXPECT_EQ(lost.error().skipped, 88u);
  for (int expected = 88; expected < 600; ++expected) ASSERT_EQ(rx.try_recv(), expected);
  EXPECT_EQ(rx.try_recv().error().kind, Kind::Empty);
}

TEST(Broadcast, ValuesReachOnlyReceiversThatExistedWhenSent) {
  BroadcastSender<int> sender(4);
  // send returns how many receivers the value reached: 0, then 1, then 2 as subscribers are added.
  EXPECT_EQ(sender.send(1), 0u);  // nobody listens: dropped
  auto first = sender.subscribe();
  EXPECT_EQ(sender.send(2), 1u);
  auto second = sender.subscribe();
  EXPECT_EQ(sender.send(3), 2u);

  // first subscribed after 1 was sent, so it starts at 2; second starts at 3.
  EXPECT_EQ(first.try_recv(), 2);
  EXPECT_EQ(first.try_recv(), 3);
  EXPECT_EQ(second.try_recv(), 3);
  EXPECT_EQ(second.try_recv().error().kind, Kind::Empty);
}

TEST(Broadcast, ReceiversDrainThenSeeTheEndWhenTheLastSenderGoes) {
  std::optional<BroadcastSender<int>> sender(std::in_place, 4);
  auto rx = sender->subscribe();
  {
    // The copy shares the channel with the original, so dropping it does not close the channel.
    BroadcastSender<int> copy = *sender;
    copy.send(7);
  }
  EXPECT_EQ(rx.try_recv(), 7);
  EXPECT_EQ(rx.try_recv().error().kind, Kind::Empty);  // a sender is still there
  sender->send(8);
  sender.reset();
  EXPECT_EQ(rx.recv(), 8);
  // recv still returns the buffered 8 after the last sender is gone, and only then reports Closed.
  EXPECT_EQ(rx.recv().error().kind, Kind::Closed);
}

TEST(Broadcast, RecvWaitsForAValueFromAnotherThreadOrForItsStopToken) {
  BroadcastSender<int> sender(4);
  auto rx = sender.subscribe();
  std::jthread producer([&] { sender.send(5); });
  EXPECT_EQ(rx.recv(), 5);

  std::stop_source stop;
  stop.request_stop();
  // With the stop already requested, recv returns Stopped at once although nothing is sent.
  EXPECT_EQ(rx.recv(stop.get_token()).error().kind, Kind::Stopped);
}

}  // namespace
}  // namespace engine
