/*
 * Tests `model_server_send`, the HTTP call used for model servers, against a local fake server.
 * Every HTTP status comes back as a reply whose body is text, with invalid bytes replaced.
 * Failures become `AiError`s: a body over the client's cap, a time-out counted on the given clock,
 * a stop request while the body arrives, nothing listening (NotInstalled only for Ollama), and a
 * malformed address.
 */
#include "ai/providers/model_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "quor-core/clock.h"
#include "tests/fakes/closed_port.h"
#include "tests/fakes/fake_server.h"

namespace ai::providers {
namespace {

using std::chrono::milliseconds;

// Defaults to Ollama, no stop request and the system clock.
std::expected<ModelServerReply, AiError> send_to(
    const std::string& url, std::chrono::nanoseconds timeout,
    AiProviderId provider = AiProviderId::Ollama, std::stop_token token = {},
    const quor_core::Clock& clock = quor_core::SystemClock::instance()) {
  return model_server_send(model_server_client(), clock,
                           ModelServerRequest{.request = netkit::HttpRequest(url),
                                              .timeout = timeout,
                                              .token = std::move(token),
                                              .provider = provider});
}

// A 500 status is a reply, not an error. The invalid byte 0xff becomes "\xef\xbf\xbd", the UTF-8
// replacement character.
TEST(ModelServerSend, EveryStatusIsAReplyWithItsBodyAsText) {
  fakes::FakeServer server;
  server.on("GET", "/boom", {{500, "it broke"}});
  server.on("GET", "/bytes", {{200, "ok \xff!"}});

  auto broken = send_to(server.url("/boom"), std::chrono::seconds(10));
  ASSERT_TRUE(broken) << broken.error();
  EXPECT_EQ(broken->status, 500);
  EXPECT_EQ(broken->body, "it broke");

  auto bytes = send_to(server.url("/bytes"), std::chrono::seconds(10));
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(bytes->body, "ok \xef\xbf\xbd!");
}

// The cap given to `model_server_client` is inclusive: 1000 bytes fit and 1001 fail, with the
// detail prefixed "transport error:".
TEST(ModelServerSend, AReplyPastTheCapIsRefused) {
  fakes::FakeServer server;
  server.on("GET", "/fits", {{200, std::string(1000, 'x')}});
  server.on("GET", "/big", {{200, std::string(1001, 'x')}});
  auto send = [](const std::string& url) {
    return model_server_send(model_server_client(1000), quor_core::SystemClock::instance(),
                             ModelServerRequest{.request = netkit::HttpRequest(url),
                                                .timeout = std::chrono::seconds(10),
                                                .token = {},
                                                .provider = AiProviderId::Ollama});
  };

  auto fits = send(server.url("/fits"));
  ASSERT_TRUE(fits) << fits.error();
  EXPECT_EQ(fits->body.size(), 1000u);
  EXPECT_EQ(send(server.url("/big")).error(),
            AiError("transport error: answer body larger than 1000 bytes", AiProviderId::Ollama,
                    AiErrorKind::Failed));
}

// The detail gives the time-out in seconds without trailing zeros: 1000 ms gives "1s" and 500 ms
// gives "0.5s". The server holds its reply for 60 seconds, and the 30-second bound shows the call
// returned at the deadline.
TEST(ModelServerSend, AServerThatNeverAnswersTimesOutAtTheDeadline) {
  struct Case {
    milliseconds timeout;
    std::string detail;
  };
  for (const Case& c : {Case{milliseconds(1000), "no answer within 1s"},
                        Case{milliseconds(500), "no answer within 0.5s"}}) {
    fakes::FakeServer server;
    server.on("GET", "/hang", {{200, "late", {}, std::chrono::seconds(60)}});
    const auto start = std::chrono::steady_clock::now();
    auto reply = send_to(server.url("/hang"), c.timeout);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), AiError(c.detail, AiProviderId::Ollama, AiErrorKind::TimedOut));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  }
}

// The time-out is counted on the clock it is given: minutes on a manual
// clock pass at once, and the wait is the whole time-out.
TEST(ModelServerSend, TheTimeOutPassesOnTheGivenClock) {
  fakes::FakeServer server;
  server.on("GET", "/hang", {{200, "late", {}, std::chrono::seconds(60)}});
  quor_core::ManualClock clock;

  // Four minutes are written as "240s".
  auto reply =
      send_to(server.url("/hang"), std::chrono::minutes(4), AiProviderId::Ollama, {}, clock);

  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(),
            AiError("no answer within 240s", AiProviderId::Ollama, AiErrorKind::TimedOut));
  // Exactly one sleep is logged, lasting the full time-out.
  EXPECT_EQ(clock.sleeps(), std::vector<std::chrono::nanoseconds>{std::chrono::minutes(4)});
}

// The headers arrive but the body pauses 60 seconds. A stop 300 ms in must give Cancelled, not the
// half-received body.
TEST(ModelServerSend, StoppingWhileTheBodyArrivesCancelsWithoutAPartialReply) {
  fakes::FakeServer server;
  fakes::Reply slow(200, R"({"message": {"content": "half and half"}})");
  slow.body_pause = std::chrono::seconds(60);
  server.on("GET", "/slow", {slow});
  std::stop_source stop;
  // The jthread joins on leaving the test, so the stop source outlives it.
  std::jthread stopper([&stop] {
    std::this_thread::sleep_for(milliseconds(300));
    stop.request_stop();
  });

  auto reply = send_to(server.url("/slow"), std::chrono::seconds(60), AiProviderId::Ollama,
                       stop.get_token());

  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), AiError("cancelled", AiProviderId::Ollama, AiErrorKind::Cancelled));
}

// A refused connection means NotInstalled only for Ollama, whose detail says the server can't be
// reached. The same failure for Codex is a plain Failed error under Codex.
TEST(ModelServerSend, NothingListeningIsNotInstalledOnlyForOllama) {
  fakes::ClosedPort closed;

  auto ollama = send_to(closed.base_url() + "/api/version", std::chrono::seconds(10));
  ASSERT_FALSE(ollama);
  EXPECT_EQ(ollama.error().kind(), AiErrorKind::NotInstalled);
  EXPECT_TRUE(ollama.error().detail().starts_with("cannot reach the Ollama server: "))
      << ollama.error().detail();
  EXPECT_EQ(ollama.error().message(), "Ollama isn't installed or isn't running.");

  auto other =
      send_to(closed.base_url() + "/api/version", std::chrono::seconds(10), AiProviderId::Codex);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().kind(), AiErrorKind::Failed);
  EXPECT_EQ(other.error().provider(), AiProviderId::Codex);
}

// An unparsable address fails at send time as Failed.
TEST(ModelServerSend, AMalformedAddressFailsWhenSent) {
  auto reply = send_to("not a url", std::chrono::seconds(10));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind(), AiErrorKind::Failed);
}

}  // namespace
}  // namespace ai::providers
