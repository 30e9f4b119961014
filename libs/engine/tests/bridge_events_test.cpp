/*
 * Tests how engine events reach bridge clients. A connection that has called "subscribe" gets each
 * later event as a JSON-RPC "event" notification, which carries a channel and a payload and is
 * written with its keys in byte order. The fixture tests send events through the engine and read
 * lines back from real connections. The forwarder tests call ipc::forward_bridge_events directly,
 * with a broadcast receiver and a ReplyQueue, to cover a receiver that fell behind and a queue
 * whose writer has gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ipc/notifications.h"
#include "libs/engine/tests/bridge_fixture.h"

namespace engine::testing {
namespace {

using nlohmann::json;

using BridgeEvents = BridgeTest;

// Each event gets a shared, immutable payload with id "7" and the given `done` count; the tests
// read `done` back to tell the events apart.
EngineEvent job_event(int done) {
  return JobProgress{std::make_shared<const json>(json{{"id", "7"}, {"done", done}})};
}

// This is the expected notification as parsed JSON, so key order does not matter wherever this
// helper is used.
json notification(std::string_view channel, const json& payload) {
  return {{"jsonrpc", "2.0"},
          {"method", "event"},
          {"params", {{"channel", channel}, {"payload", payload}}}};
}

TEST_F(BridgeEvents, ASubscribedClientGetsEveryLaterEventOnce) {
  auto client = connect_authenticated();
  engine_->events().send(job_event(0));  // before subscribe: not delivered
  const json ok = {{"jsonrpc", "2.0"}, {"id", 1}, {"result", {{"ok", true}}}};
  ASSERT_EQ(client->call("subscribe"), ok);
  // The second subscribe gets the same ok reply, and each event below still arrives only once, so
  // no second forwarder runs.
  ASSERT_EQ(client->call("subscribe"), ok);  // a second forwarder is not started

  engine_->events().send(job_event(1));
  engine_->events().send(StateChanged{});
  engine_->events().send(StateChanged::of_projects(std::vector<std::int64_t>{3, 4}));
  engine_->events().send(UpdateStatus::idle("0.1.2"));
  // The JobProgress payload is forwarded as it is, and its keys come out sorted.
  EXPECT_EQ(client->read_json(), notification("jobs://progress", {{"done", 1}, {"id", "7"}}));
  // A StateChanged without projects carries `projectIds` as null, while of_projects sends the ids
  // as strings, so {3, 4} becomes ["3", "4"].
  EXPECT_EQ(client->read_json(), notification("state://changed", {{"projectIds", nullptr}}));
  EXPECT_EQ(client->read_json(), notification("state://changed", {{"projectIds", {"3", "4"}}}));
  // Only the channel of the UpdateStatus notification is checked. The ping that follows must then
  // be the next line read, which shows that no extra notification was queued.
  EXPECT_EQ(client->read_json()["params"]["channel"], "updates://changed");
  // Nothing else was queued: the next line is this reply.
  EXPECT_EQ(client->call("ping", nullptr, 5)["id"], 5);
}

TEST_F(BridgeEvents, NotificationsAreWrittenWithTheirKeysInByteOrder) {
  // This compares exact text, so key order counts: "channel" comes before "payload" and "done"
  // before "id", as in byte order.
  EXPECT_EQ(ipc::event_notification(job_event(2)),
            R"({"jsonrpc":"2.0","method":"event","params":{"channel":"jobs://progress",)"
            R"("payload":{"done":2,"id":"7"}}})");
}

TEST_F(BridgeEvents, EachSubscribedConnectionHasItsOwnStreamAndOneClosingLeavesTheOther) {
  auto first = connect_authenticated();
  auto second = connect_authenticated();
  ASSERT_TRUE(first->call("subscribe").contains("result"));
  ASSERT_TRUE(second->call("subscribe").contains("result"));
  engine_->events().send(job_event(1));
  EXPECT_EQ(first->read_json()["params"]["payload"]["done"], 1);
  EXPECT_EQ(second->read_json()["params"]["payload"]["done"], 1);

  // Dropping `first` closes its connection, and the second subscriber keeps getting events
  // afterwards.
  first.reset();
  engine_->events().send(job_event(2));
  EXPECT_EQ(second->read_json()["params"]["payload"]["done"], 2);
}

TEST(BridgeForwarder, ALaggingForwarderGoesOnFromTheOldestEventStillHeld) {
  // The sender is on the heap so that it can be reset while the receiver lives. The 600 events are
  // more than the kEventSlots slots it holds, which the assertions below depend on.
  auto sender = std::make_unique<BroadcastSender<EngineEvent>>(kEventSlots);
  auto receiver = sender->subscribe();
  for (int i = 0; i < 600; ++i) sender->send(job_event(i));
  sender.reset();  // the channel closes once the forwarder has drained it

  ipc::ReplyQueue queue;
  // A default stop_token never requests a stop, so the call returns only after draining the closed
  // channel.
  ipc::forward_bridge_events(receiver, queue, std::stop_token());
  // Once the queue is closed, pop returns nullopt when it is empty, so the loop below ends instead
  // of waiting.
  queue.close();
  std::vector<int> forwarded;
  while (auto line = queue.pop()) {
    forwarded.push_back(json::parse(*line)["params"]["payload"]["done"].get<int>());
  }
  ASSERT_EQ(forwarded.size(), kEventSlots);
  // Only the newest kEventSlots events survive, so the forwarded `done` values run from 600 -
  // kEventSlots up to 599 with none missing.
  EXPECT_EQ(forwarded.front(), 600 - static_cast<int>(kEventSlots));
  EXPECT_EQ(forwarded.back(), 599);
}

TEST(BridgeForwarder, EndsWhenItsLinesCanNoLongerBeQueued) {
  BroadcastSender<EngineEvent> sender(kEventSlots);
  auto receiver = sender.subscribe();
  sender.send(job_event(1));
  ipc::ReplyQueue queue;
  queue.discard();  // the writer has ended
  // With the queue discarded, the forwarder ends on its first failed push, and nothing can be
  // popped afterwards.
  ipc::forward_bridge_events(receiver, queue, std::stop_token());
  EXPECT_EQ(queue.pop(), std::nullopt);
}

}  // namespace
}  // namespace engine::testing
