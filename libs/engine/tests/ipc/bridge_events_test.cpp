/*
 * Tests how engine events reach bridge clients as JSON-RPC notifications: subscribe starts one
 * forwarder per connection, each subscribed connection gets its own copy of every later event, and
 * notifications are written with sorted keys. Driving EventFanout directly over a socket pair, it
 * also checks that a lagging follower resumes from the oldest event the broadcast still holds,
 * that a client reading nothing has its queued bytes capped without losing its connection, that a
 * closed reply queue wakes the connection's loop, and that a failed thread start refuses the
 * subscription.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <latch>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ipc/notifications.h"
#include "libs/engine/tests/bridge_fixture.h"

namespace engine::testing {
namespace {

using nlohmann::json;

using BridgeEvents = BridgeTest;

// Passed as the byte bound where a test must never reach the queue limit.
constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

// A JobProgress whose payload is {"id": "7", "done": done}; in its notification the keys come out
// sorted, "done" before "id".
EngineEvent job_event(int done) {
  return JobProgress{std::make_shared<const json>(json{{"id", "7"}, {"done", done}})};
}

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
  ASSERT_EQ(client->call("subscribe"), ok);  // a second forwarder is not started

  engine_->events().send(job_event(1));
  engine_->events().send(StateChanged{});
  engine_->events().send(StateChanged::of_projects(std::vector<std::int64_t>{3, 4}));
  engine_->events().send(UpdateStatus::idle("0.1.2"));
  EXPECT_EQ(client->read_json(), notification("jobs://progress", {{"done", 1}, {"id", "7"}}));
  // A StateChanged with no projects carries a null projectIds; one with projects lists their ids
  // as strings.
  EXPECT_EQ(client->read_json(), notification("state://changed", {{"projectIds", nullptr}}));
  EXPECT_EQ(client->read_json(), notification("state://changed", {{"projectIds", {"3", "4"}}}));
  EXPECT_EQ(client->read_json()["params"]["channel"], "updates://changed");
  // Nothing else was queued: the next line is this reply.
  EXPECT_EQ(client->call("ping", nullptr, 5)["id"], 5);
}

TEST_F(BridgeEvents, NotificationsAreWrittenWithTheirKeysInByteOrder) {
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

  // Dropping the first client closes its socket; the second's forwarder must still deliver the
  // next event.
  first.reset();
  engine_->events().send(job_event(2));
  EXPECT_EQ(second->read_json()["params"]["payload"]["done"], 2);
}

// A connection over one end of a socket pair, whose other end is `peer`.
struct PairedConnection {
  // pair[1] becomes the peer the test reads, pair[0] belongs to the connection under test, and the
  // wake callback only records that it ran.
  explicit PairedConnection(std::shared_ptr<Engine> engine) {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    peer = std::make_unique<platform::UnixStream>(platform::UniqueFd(pair[1]));
    connection = std::make_shared<ipc::BridgeConnection>(
        std::move(engine), "token", platform::UnixStream{platform::UniqueFd(pair[0])},
        [this] { woken = true; });
  }

  // The next `count` lines the peer reads, parsed; what the socket could
  // not take at once is flushed as the server's loop would.
  std::vector<json> read(std::size_t count) {
    std::vector<json> lines;
    std::string buffer;
    char chunk[4096];
    // A 30-second deadline keeps a stalled stream from hanging the test; read then returns fewer
    // lines than asked.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
      // Whole lines already buffered are parsed before any more bytes are read.
      if (auto feed = buffer.find('\n'); feed != std::string::npos) {
        lines.push_back(json::parse(buffer.substr(0, feed)));
        buffer.erase(0, feed + 1);
        continue;
      }
      connection->replies().flush();
      auto got = peer->read_now(chunk);
      // A read error or a zero-byte read (the other end closed) stops reading; an empty result
      // means no data yet, so it sleeps a millisecond and tries again.
      if (!got || (*got && **got == 0)) break;
      if (*got) {
        buffer.append(chunk, **got);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return lines;
  }

  std::unique_ptr<platform::UnixStream> peer;
  std::shared_ptr<ipc::BridgeConnection> connection;
  // Set by the wake callback, which can run on the follower's thread, hence atomic.
  std::atomic<bool> woken = false;
};

TEST_F(BridgeEvents, ALaggingFollowerGoesOnFromTheOldestEventStillHeld) {
  // The sender holds kEventSlots events, so of the 600 sent before the follower starts, the first
  // it can deliver is number 600 − kEventSlots and the last is 599.
  BroadcastSender<EngineEvent> sender(kEventSlots);
  std::latch go(1);
  // The follower starts only once the events have been sent.
  auto held_back = [&go](quor_core::ThreadBody body) {
    return quor_core::start_thread([&go, body = std::move(body)](std::stop_token stop) mutable {
      go.wait();
      body(stop);
    });
  };
  PairedConnection paired(engine_);
  {
    // The fanout lives in an inner block so it is destroyed before paired and go, which its
    // follower uses.
    ipc::EventFanout fanout(sender, held_back, kUnbounded);
    ASSERT_TRUE(fanout.add(paired.connection));
    for (int i = 0; i < 600; ++i) sender.send(job_event(i));
    go.count_down();
    const std::vector<json> lines = paired.read(kEventSlots);
    ASSERT_EQ(lines.size(), kEventSlots);
    EXPECT_EQ(lines.front()["params"]["payload"]["done"], 600 - static_cast<int>(kEventSlots));
    EXPECT_EQ(lines.back()["params"]["payload"]["done"], 599);
  }
}

TEST_F(BridgeEvents, EventsForAClientThatReadsNothingStopAtTheBoundOfItsQueuedBytes) {
  constexpr std::size_t kBound = 64 * 1024;
  constexpr int kEvents = 500;  // of about 2 KiB each: some 1 MiB in all
  // Held by pointer so it can be destroyed before the follower runs.
  auto sender = std::make_unique<BroadcastSender<EngineEvent>>(kEventSlots);
  std::latch go(1);
  std::latch ended(1);
  // The follower starts once every event has been sent, and says when it
  // has taken the last.
  auto followed = [&](quor_core::ThreadBody body) {
    // ended counts down only after body returns, so the test inspects the queue once every event
    // has been taken.
    return quor_core::start_thread(
        [&go, &ended, body = std::move(body)](std::stop_token stop) mutable {
          go.wait();
          body(stop);
          ended.count_down();
        });
  };
  PairedConnection silent(engine_);
  ipc::EventFanout fanout(*sender, followed, kBound);
  ASSERT_TRUE(fanout.add(silent.connection));
  // Each payload carries 2048 pad bytes, so 500 events are far more than the 64 KiB bound can
  // hold.
  const std::string pad(2048, 'x');
  for (int i = 0; i < kEvents; ++i) {
    sender->send(JobProgress{std::make_shared<const json>(json{{"done", i}, {"pad", pad}})});
  }
  sender.reset();  // the follower ends once it has taken every event
  go.count_down();
  ended.wait();

  ipc::ReplyQueue& queue = silent.connection->replies();
  // The queued bytes stay within kBound while over(kBound) is already true; the queue stays open
  // and the loop is never woken.
  EXPECT_LE(queue.queued_bytes(), kBound);
  EXPECT_TRUE(queue.over(kBound));
  EXPECT_TRUE(queue.open()) << "a client that falls behind loses events, not its connection";
  EXPECT_FALSE(silent.woken);
  // Once its client reads, the connection is under its bound again.
  std::string received;
  char chunk[4096];
  // Alternates flushing and reading until a read brings nothing and the queue is empty; the ASSERT
  // on got ends the test if the socket fails.
  while (true) {
    queue.flush();
    const auto got = silent.peer->read_now(chunk);
    ASSERT_TRUE(got);
    if (*got && **got > 0) {
      received.append(chunk, **got);
    } else if (queue.queued_bytes() == 0) {
      break;
    }
  }
  // Fewer lines than events arrived, starting with event 0: the first event was kept and others
  // were lost.
  const auto lines = std::ranges::count(received, '\n');
  EXPECT_GT(lines, 0);
  EXPECT_LT(lines, kEvents);
  EXPECT_TRUE(received.starts_with(R"({"jsonrpc":"2.0","method":"event","params":)"
                                   R"({"channel":"jobs://progress","payload":{"done":0,)"));
  EXPECT_FALSE(queue.over(kBound));
}

TEST_F(BridgeEvents, AConnectionWhoseLinesCanNoLongerBeQueuedIsDroppedAndItsLoopTold) {
  BroadcastSender<EngineEvent> sender(kEventSlots);
  PairedConnection paired(engine_);
  // Closing the reply queue before subscribing makes the follower's first attempt to queue a line
  // fail.
  paired.connection->replies().close();  // its client has gone
  // quor_core::start_thread starts the follower at once, unlike the held-back starters above.
  ipc::EventFanout fanout(sender, quor_core::start_thread, kUnbounded);
  ASSERT_TRUE(fanout.add(paired.connection));
  sender.send(job_event(1));
  // Polls up to 1000 times at 10 ms, about ten seconds, for the wake callback.
  for (int i = 0; i < 1000 && !paired.woken; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(paired.woken);
}

TEST_F(BridgeEvents, AFollowerThatCannotStartRefusesTheSubscription) {
  BroadcastSender<EngineEvent> sender(kEventSlots);
  PairedConnection paired(engine_);
  ipc::EventFanout fanout(
      sender,
      [](quor_core::ThreadBody) {
        // This starter always fails with EAGAIN, so add() must return the start error, with the
        // system's text for EAGAIN in its message, instead of subscribing.
        return std::expected<std::jthread, quor_core::ThreadStartError>(
            std::unexpected(quor_core::ThreadStartError{EAGAIN}));
      },
      kUnbounded);
  const auto added = fanout.add(paired.connection);
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().message(), "cannot start a thread: Resource temporarily unavailable");
}

}  // namespace
}  // namespace engine::testing
