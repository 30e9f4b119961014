/*
 * Checks that the bridge server stays within its ipc::BridgeLimits: bounded threads under
 * pipelining and many clients, slow readers held back then dropped, a shared reply budget that
 * drops only the client overrunning it, a connection cap that gives way to authenticated clients,
 * a login grace, and refused thread starts. Most tests replace server_ with one started from their
 * own limits before any client connects. Threads are counted from /proc/self/status, a drop shows
 * up as a failing nonblocking send, and waits poll against a 30-second deadline.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_event.h"
#include "libs/engine/tests/bridge_fixture.h"

namespace engine::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

using BridgeLimits = BridgeTest;

// Parses the number after the 8-character "Threads:" key (std::stoi skips the tab before it), and
// returns -1 if the file cannot be read or lacks the line.
int thread_count() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  }
  return -1;
}

// The most threads the process had while it lived (its own one included).
class ThreadPeak {
 public:
  // Sampling starts in the constructor and runs about once per millisecond, so a very short-lived
  // thread can be missed. The sampler counts itself.
  ThreadPeak()
      : sampler_([this](std::stop_token stop) {
          while (!stop.stop_requested()) {
            peak_ = std::max(peak_.load(), thread_count());
            std::this_thread::sleep_for(1ms);
          }
        }) {}
  // Stops and joins the sampler before reading, so the value is final. Call it only once, because
  // a second join throws.
  int peak() {
    sampler_.request_stop();
    sampler_.join();
    return peak_;
  }

 private:
  // Declared before sampler_, so it exists before the sampler thread starts and outlives the
  // jthread's stop-and-join during destruction.
  std::atomic<int> peak_ = 0;
  std::jthread sampler_;
};

// Fails every start with EAGAIN, whose system message is the "Resource temporarily unavailable"
// found in the expected texts below.
std::expected<std::jthread, quor_core::ThreadStartError> refuse_thread(quor_core::ThreadBody) {
  return std::unexpected(quor_core::ThreadStartError{EAGAIN});
}

// Polls `done` for up to 30 seconds.
template <typename Done>
bool eventually(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// True once the server has let `client` go: sending to it fails.
bool dropped_by_server(BridgeClient& client) {
  return eventually([&] {
    // MSG_DONTWAIT turns a full buffer into EAGAIN, which keeps the poll going instead of
    // blocking. MSG_NOSIGNAL turns a closed peer into EPIPE rather than a SIGPIPE that would end
    // the test process.
    const ssize_t wrote = ::send(client.fd(), "\n", 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    return wrote < 0 && (errno == EPIPE || errno == ECONNRESET);
  });
}

// The shared budget is small; each client's own bounds and graces are far
// from being reached.
ipc::BridgeLimits small_shared_budget() {
  // Of these, only the 1 MiB max_buffered_bytes is small enough for the oversized line and the
  // event flood below to reach.
  return {.max_queued_reply_bytes = 64 * 1024 * 1024,
          .slow_reader_grace = std::chrono::minutes(10),
          .max_buffered_bytes = 1024 * 1024,
          .login_grace = std::chrono::minutes(10)};
}

TEST_F(BridgeLimits, APipeliningClientIsAnsweredInFullWithTheWorkersTheServerHas) {
  constexpr int kRequests = 3000;
  auto client = connect_authenticated();
  // Taken before ThreadPeak and the sender exist, so those two threads are the +2 beside the
  // workers in the final bound.
  const int baseline = thread_count();
  ThreadPeak peak;
  std::string burst;
  for (int i = 0; i < kRequests; ++i) {
    burst += R"({"id":)" + std::to_string(i) + R"(,"method":"get_snapshot"})" + "\n";
  }
  // Sending runs apart from reading. If one thread did both, 3000 unread replies could fill the
  // socket, the server could stop reading, and send_raw could block for good.
  std::jthread sender([&] { client->send_raw(burst); });
  // The set keeps only distinct ids, and a reply without an id counts as -1. A size of 3000
  // therefore means 3000 different ids were answered.
  std::set<int> answered;
  for (const json& reply : client->read_replies(kRequests)) {
    EXPECT_TRUE(reply.contains("result")) << reply;
    answered.insert(reply.value("id", -1));
  }
  sender.join();
  EXPECT_EQ(answered.size(), static_cast<std::size_t>(kRequests));
  // The workers, the sender and the sampler.
  EXPECT_LE(peak.peak(), baseline + static_cast<int>(ipc::BridgeLimits{}.workers) + 2);
}

TEST_F(BridgeLimits, AClientThatNeverReadsIsHeldBackThenLetGoAndTheEngineServesOn) {
  server_.reset();
  server_ = *start_server({.max_queued_reply_bytes = 64 * 1024, .slow_reader_grace = 300ms});
  auto hog = connect_authenticated();
  const std::string line = "{\"id\":1,\"method\":\"get_snapshot\"}\n";
  std::size_t sent = 0;
  std::size_t offset = 0;
  // Reset whenever the socket takes bytes, so the loop ends after 2 s in which nothing was taken,
  // or at 64 MiB sent.
  auto stalled_since = std::chrono::steady_clock::now();
  // Sends without reading, until the socket has taken nothing for a while
  // or the server has let the client go.
  while (std::chrono::steady_clock::now() - stalled_since < 2s && sent < 64 * 1024 * 1024) {
    // offset keeps the stream in whole request lines across partial sends. The line is 33 bytes,
    // so if a send takes 20, the next send starts at byte 20 with the last 13, and (20 + 13) % 33
    // brings offset back to 0.
    const ssize_t wrote =
        ::send(hog->fd(), line.data() + offset, line.size() - offset, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (wrote > 0) {
      sent += static_cast<std::size_t>(wrote);
      offset = (offset + static_cast<std::size_t>(wrote)) % line.size();
      stalled_since = std::chrono::steady_clock::now();
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      std::this_thread::sleep_for(1ms);
    } else {
      break;  // let go already
    }
  }
  // Stays far below the 64 MiB loop cap only if the server stopped reading this client once its
  // replies were held back.
  EXPECT_LT(sent, 16u * 1024 * 1024) << "the server kept reading a client that reads nothing";
  EXPECT_TRUE(dropped_by_server(*hog)) << "the client was not let go";
  EXPECT_EQ(connect_authenticated()->call("get_snapshot")["id"], 1);
}

TEST_F(BridgeLimits, ARequestLineTheSharedBudgetCannotTakeLetsItsClientGoAndOthersAreServed) {
  server_.reset();
  server_ = *start_server(small_shared_budget());
  auto member = connect_authenticated();
  auto sender = connect_authenticated();
  // Two megabytes of one request, under the line's own limit.
  sender->send_raw(R"({"id":2,"method":"ping","params":")" + std::string(2 * 1024 * 1024, 'x'));
  EXPECT_TRUE(dropped_by_server(*sender));
  EXPECT_TRUE(member->call("get_snapshot").contains("result"));
  EXPECT_TRUE(connect_authenticated()->call("get_snapshot").contains("result"));
}

TEST_F(BridgeLimits, EventsThatFillTheSharedBudgetLetTheClientThatDoesNotReadGoAndOthersAreServed) {
  server_.reset();
  server_ = *start_server(small_shared_budget());
  auto member = connect_authenticated();
  auto silent = connect_authenticated();
  ASSERT_TRUE(silent->call("subscribe").contains("result"));
  // Events of 4 KiB until the silent client is let go (within its socket's
  // buffer and the budget, some hundreds of them).
  const std::string pad(4096, 'x');
  // Shared with the event thread. The later stop request also ends that thread when
  // dropped_by_server gives up after 30 s and gone stays false.
  std::atomic<bool> gone = false;
  std::jthread events([&](std::stop_token stop) {
    for (int i = 0; !gone && !stop.stop_requested(); ++i) {
      engine_->events().send(
          JobProgress{std::make_shared<const json>(json{{"done", i}, {"pad", pad}})});
      std::this_thread::sleep_for(100us);
    }
  });
  gone = dropped_by_server(*silent);
  events.request_stop();
  events.join();
  EXPECT_TRUE(gone) << "the client that reads nothing kept its place";
  EXPECT_TRUE(member->call("get_snapshot").contains("result"));
}

TEST_F(BridgeLimits, IdleConnectionsCostNoThreadAndPastTheCapAClientIsTurnedAway) {
  constexpr std::size_t kCap = 16;
  server_.reset();
  server_ = *start_server({.max_connections = kCap});
  const int baseline = thread_count();
  std::vector<std::unique_ptr<BridgeClient>> idle;
  for (std::size_t i = 0; i < kCap; ++i) {
    idle.push_back(connect_authenticated());
    ASSERT_EQ(idle.back()->call("ping")["result"]["ok"], true);  // served, and counted
  }
  // Equality, not a bound: sixteen idle connections, each already served, hold no thread beyond
  // those running at baseline.
  EXPECT_EQ(thread_count(), baseline);

  auto turned_away = connect();
  // Read without sending anything: the server writes the rate_limited refusal on its own, then
  // closes.
  const json refusal = turned_away->read_json();
  EXPECT_EQ(refusal["error"]["data"]["code"], "rate_limited") << refusal;
  EXPECT_TRUE(turned_away->closed_without_reply());

  // The slot frees only once the server notices the close. Each poll therefore opens a fresh
  // unauthenticated connection until a ping is answered.
  idle.pop_back();  // its place is free once the server has seen it go
  EXPECT_TRUE(eventually([&] {
    auto client = connect();
    return client->call("ping").contains("result");
  }));
}

TEST_F(BridgeLimits, AtTheCapANewClientTakesThePlaceOfTheOldestThatHasNotAuthenticated) {
  constexpr std::size_t kCap = 4;
  server_.reset();
  server_ = *start_server({.max_connections = kCap});
  std::vector<std::unique_ptr<BridgeClient>> strangers;
  for (std::size_t i = 0; i < kCap; ++i) {
    strangers.push_back(connect());
    ASSERT_EQ(strangers.back()->call("ping")["result"]["ok"], true);  // served, and counted
  }
  // The cap is full of clients that never showed the token: a real one is
  // served all the same, in the place of the oldest of them.
  auto member = connect_authenticated();
  EXPECT_TRUE(member->call("get_snapshot").contains("result"));
  EXPECT_TRUE(strangers.front()->closed_without_reply());
  EXPECT_EQ(strangers.back()->call("ping")["result"]["ok"], true);

  // Strangers that come back again and again never push it out.
  for (std::size_t i = 0; i < 2 * kCap; ++i) {
    // The cap stays full, yet each new stranger is answered, and none of them displaces member.
    strangers.push_back(connect());
    ASSERT_EQ(strangers.back()->call("ping")["result"]["ok"], true);
  }
  EXPECT_TRUE(member->call("get_snapshot", nullptr, 2).contains("result"));
}

TEST_F(BridgeLimits, AClientThatDoesNotAuthenticateInTimeIsLetGo) {
  server_.reset();
  server_ = *start_server({.login_grace = 200ms});
  auto stranger = connect();
  auto member = connect_authenticated();
  // ping is answered before authenticating. Once the 200 ms grace passes the stranger is closed,
  // while member, which authenticated, keeps being served.
  EXPECT_EQ(stranger->call("ping")["result"]["ok"], true);
  EXPECT_TRUE(stranger->closed_without_reply());
  EXPECT_EQ(member->call("ping", nullptr, 2)["result"]["ok"], true);
}

TEST_F(BridgeLimits, FiftyOrdinaryClientsAreServedWithAFixedNumberOfThreads) {
  constexpr int kClients = 50;
  constexpr int kRequests = 12;
  const std::string project = std::to_string(add_project_with_keyword("1", "photo editor").first);
  const int baseline = thread_count();
  ThreadPeak peak;
  std::atomic<int> answered = 0;
  {
    // Destroying the jthreads at the end of this block joins them, so every call has finished
    // before answered is read.
    std::vector<std::jthread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        auto client = connect_authenticated();
        for (int n = 0; n < kRequests; ++n) {
          json reply;
          switch (n % 4) {
            case 0:
              reply = client->call("get_snapshot");
              break;
            case 1:
              reply = client->call("list_markets", {{"store", "apple"}});
              break;
            case 2:
              reply = client->call("get_board", {{"projectId", project}});
              break;
            default:
              // Reached for n = 3, 7 or 11. The label keeps each added keyword distinct, e.g.
              // "word 7 3" for client 7's fourth call.
              reply = client->call(
                  "dispatch", {{"action",
                                {{"type", "keyword.add"},
                                 {"projectId", project},
                                 {"label", "word " + std::to_string(c) + " " + std::to_string(n)},
                                 {"localize", false},
                                 {"section", "listing"}}}});
          }
          if (reply.contains("result")) {
            ++answered;
          } else {
            ADD_FAILURE() << reply;
          }
        }
      });
    }
  }
  EXPECT_EQ(answered, kClients * kRequests);
  // The clients, the bridge's workers of both kinds, the board's history
  // workers and the sampler.
  const ipc::BridgeLimits limits;
  // The bound is baseline plus the 50 client threads, both default worker pools, 8 for the board's
  // history workers and 1 for the sampler.
  EXPECT_LE(peak.peak(), baseline + kClients + static_cast<int>(limits.workers) +
                             static_cast<int>(limits.outside_workers) + 8 + 1);
}

TEST_F(BridgeLimits, ARefusedThreadStartIsAnsweredAsAnErrorAndTheEngineGoesOn) {
  std::atomic<bool> refusing = false;
  server_.reset();
  server_ = *start_server({.start_thread = [&](quor_core::ThreadBody body)
                               -> std::expected<std::jthread, quor_core::ThreadStartError> {
    if (refusing) return refuse_thread(std::move(body));
    return quor_core::start_thread(std::move(body));
  }});
  // Turned on only after start_server returned, so the server's own threads start and only request
  // handling meets the refusal.
  refusing = true;
  auto client = connect_authenticated();
  const std::string refused =
      "the engine cannot take this request now (cannot start a thread: Resource temporarily "
      "unavailable); try again";
  EXPECT_EQ(client->call("get_snapshot"), method_error(1, "internal", refused));
  EXPECT_EQ(client->call("subscribe")["error"]["data"]["code"], "internal");
  EXPECT_EQ(client->call("wait", {{"timeoutMs", 0}})["error"]["data"]["code"], "internal");
  EXPECT_EQ(client->call("ping")["result"]["ok"], true);

  refusing = false;
  EXPECT_TRUE(client->call("get_snapshot").contains("result"));
  EXPECT_TRUE(client->call("subscribe").contains("result"));
}

TEST_F(BridgeLimits, AServerWhoseLoopCannotStartFailsToStart) {
  server_.reset();
  // Every start is refused from the first, so start_server itself fails with Internal and the bare
  // thread-start message.
  const auto failed = start_server({.start_thread = refuse_thread});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, ErrorCode::Internal);
  EXPECT_EQ(failed.error().message, "cannot start a thread: Resource temporarily unavailable");
}

}  // namespace
}  // namespace engine::testing
