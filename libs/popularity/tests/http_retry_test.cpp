/*
 * Checks the HTTP layer that popularity providers share. send_with_retry sends one request through
 * a RequestPacer, retries overloaded replies with growing waits, and stops at once when a stop
 * token fires. RetryFixture pairs a zero-interval pacer with a ManualClock, so every wait is
 * recorded as a sleep instead of taking time. The quota tests show how rate-limit headers on one
 * reply hold back the pacer's next start. A final test covers make_provider_http and
 * send_for_text, which decode a reply as text with the given secrets masked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "libs/popularity/tests/fake_google_ads.h"
#include "netkit/http_client.h"
#include "popularity/http/provider_http.h"
#include "popularity/http/send_with_retry.h"
#include "quor-core/clock.h"
#include "tests/fakes/closed_port.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/log_capture.h"
#include "tests/fakes/stop_once_asked.h"

namespace popularity::http {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

// Builds a client with direct proxy mode, so it reaches the local fake servers whatever proxy the
// machine is set to use.
netkit::HttpClient direct_client(netkit::HttpConfig config = {}) {
  return netkit::HttpClient::build(std::move(config).with_proxy(netkit::ProxyMode::direct()))
      .value();
}

// A client over a manual clock: pacing and retry waits are recorded as the
// clock's sleeps and take no time.
struct RetryFixture {
  std::shared_ptr<quor_core::ManualClock> clock = std::make_shared<quor_core::ManualClock>();
  // The pacer and the settings outlive each send, so quota held after one send in a test delays
  // the next send in that same test.
  RequestPacer pacer{nanoseconds::zero(), clock};
  RetrySettings settings{};

  std::expected<netkit::HttpResponse, PopularityError> send(const std::string& url,
                                                            const netkit::HttpClient& client) {
    return send_with_retry(client, settings, pacer, netkit::HttpRequest(url));
  }
  std::expected<netkit::HttpResponse, PopularityError> send(const std::string& url) {
    return send(url, direct_client());
  }
};

// Lets the retry loop's debug events through while alive.
class RetryDebugLog {
 public:
  RetryDebugLog() { quor_core::log::set_filter("popularity::http=debug"); }
  ~RetryDebugLog() { quor_core::log::set_filter("info"); }
};

// A 503 is sent six times in all, and the five waits double from 2s up to a 16s cap. The log's
// attempt field counts from zero, so the fifth retry reports attempt 4.
TEST(SendWithRetry, SixOverloadedRepliesDoubleTheBackoffThenGiveUp) {
  const RetryDebugLog debug;
  const fakes::LogCapture log;
  fakes::FakeServer server;
  server.on("GET", "/busy", {{503, "busy"}});
  RetryFixture fixture;

  const auto reply = fixture.send(server.url("/busy"));

  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().message(), "rate limited (retry after None)");
  // The final reply carried no Retry-After, so the error shows None.
  EXPECT_EQ(server.requests().size(), 6u);
  EXPECT_EQ(fixture.clock->sleeps(), (std::vector<nanoseconds>{2s, 4s, 8s, 16s, 16s}));
  const auto retries = log.with_message("retrying after backoff");
  ASSERT_EQ(retries.size(), 5u);
  EXPECT_EQ(retries[4].target, "popularity::http");
  EXPECT_EQ(retries[4].fields, (std::vector<std::pair<std::string, std::string>>{
                                   {"status", "503"}, {"wait", "16s"}, {"attempt", "4"}}));
}

// A server delay replaces the computed backoff, capped at 60s. Retry-After is read as seconds with
// fractions, exponents and surrounding spaces. It takes precedence over RateLimit-Reset, and an
// HTTP-date value falls back to the 2s backoff.
TEST(SendWithRetry, ServerDelaysDecideTheWaitUpToTheCap) {
  struct Case {
    std::string name;
    int status;
    fakes::Headers headers;
    nanoseconds wait;
  };
  const std::vector<Case> cases = {
      {"half a second", 429, {{"Retry-After", "0.5"}}, 500ms},
      {"capped", 503, {{"Retry-After", "120"}}, 60s},
      {"an HTTP date is no delay", 429, {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}, 2s},
      {"reset when no retry-after", 502, {{"RateLimit-Reset", "3"}}, 3s},
      {"retry-after before reset", 504, {{"Retry-After", "1"}, {"RateLimit-Reset", "9"}}, 1s},
      {"exponent", 429, {{"Retry-After", " 2e1 "}}, 20s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeServer server;
    server.on("GET", "/x", {{c.status, "slow down", c.headers}, {200, "ok"}});
    RetryFixture fixture;

    const auto reply = fixture.send(server.url("/x"));

    ASSERT_TRUE(reply) << reply.error().message();
    EXPECT_EQ(reply->body, "ok");
    EXPECT_EQ(fixture.clock->sleeps(), std::vector<nanoseconds>{c.wait});
  }
}

TEST(SendWithRetry, TheLastRepliesDelayTravelsWithTheFailure) {
  fakes::FakeServer server;
  server.on("GET", "/x", {{429, "", {{"Retry-After", "30"}}}});
  RetryFixture fixture;
  // One retry allows two requests. The second reply's 30s delay goes into the error, and no wait
  // follows the last attempt.
  fixture.settings.max_retries = 1;

  const auto reply = fixture.send(server.url("/x"));

  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().message(), "rate limited (retry after Some(30s))");
  EXPECT_EQ(fixture.clock->sleeps(), std::vector<nanoseconds>{30s});  // none after the last
}

// Only 429, 502, 503 and 504 are retried here. A 500 comes back as a successful reply carrying
// that status.
TEST(SendWithRetry, OtherStatusesComeBackAtOnce) {
  fakes::FakeServer server;
  server.on("GET", "/x", {{500, "broken"}, {200, "late"}});
  RetryFixture fixture;

  const auto reply = fixture.send(server.url("/x"));

  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 500);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(fixture.clock->sleeps().empty());
}

// Timeouts, oversized bodies and refused connections are each reduced to a short message and never
// retried. Only /slow and /big reach the server, each once.
TEST(SendWithRetry, TransportFailuresAreOneWordAndNeverRepeated) {
  fakes::FakeServer server;
  server.on("GET", "/slow", {{200, "late", {}, 10s}});
  server.on("GET", "/big", {{200, std::string(5000, 'x')}});
  fakes::ClosedPort closed;
  RetryFixture fixture;

  netkit::HttpConfig short_limits;
  short_limits.request_timeout = 200ms;
  short_limits.max_body_bytes = 1000;
  const auto client = direct_client(short_limits);

  EXPECT_EQ(fixture.send(server.url("/slow"), client).error().message(), "network error: timeout");
  EXPECT_EQ(fixture.send(server.url("/big"), client).error().message(),
            "network error: request failed");
  EXPECT_EQ(fixture.send(closed.base_url() + "/x").error().message(),
            "network error: connection failed");
  // The closed port is never reached, so the server sees one request each from /slow and /big.
  EXPECT_EQ(server.requests().size(), 2u);
}

// A header value with a line break makes the send fail before anything reaches the server.
TEST(SendWithRetry, AHeaderValueWithALineBreakNeverLeavesTheMachine) {
  fakes::FakeServer server;
  server.on("POST", "/x", {{200}});
  RetryFixture fixture;
  netkit::HttpRequest request(server.url("/x"));
  request.method = netkit::HttpMethod::Post;
  request.headers.emplace_back("developer-token", "abc\r\nX-Injected: 1");

  const auto reply = send_with_retry(direct_client(), fixture.settings, fixture.pacer, request);

  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().message(), "network error: request failed");
  EXPECT_TRUE(server.requests().empty());
}

// On the system's clock: each wait below takes a minute or more unless a
// stop ends it, and a stop ends the request in flight too.
TEST(SendWithRetry, AStopEndsTheWaitsAndTheRequestInFlightAtOnce) {
  struct Case {
    std::string name;
    fakes::Reply reply;
    // In the quota case the first send succeeds but leaves the pacer holding for 60s, so the
    // stopped send is cut off while waiting its turn.
    bool asked_before;  // an earlier send, not stopped, left the pacer holding
  };
  const std::vector<Case> cases = {
      {"retry wait", {503, "busy", {{"Retry-After", "60"}}}, false},
      {"request in flight", {200, "late", {}, 10min}, false},
      {"pacer held by the quota",
       {200, "ok", {{"ratelimit-remaining", "0"}, {"ratelimit-reset", "60"}}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeServer server;
    server.on("GET", "/x", {c.reply});
    RequestPacer pacer(nanoseconds::zero(), std::make_shared<quor_core::SystemClock>());
    const RetrySettings settings;
    const netkit::HttpClient client = direct_client();
    const netkit::HttpRequest request(server.url("/x"));
    if (c.asked_before) {
      ASSERT_TRUE(send_with_retry(client, settings, pacer, request));
    }
    std::stop_source stop;
    // Every case expects the server to have seen exactly one request in total, so the stop must
    // end the send before any retry is made.
    const fakes::StopOnceAsked stopper(server, 1, stop);

    const auto started = std::chrono::steady_clock::now();
    const auto reply = send_with_retry(client, settings, pacer, request, stop.get_token());
    const auto took = std::chrono::steady_clock::now() - started;

    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message(), "stopped");
    EXPECT_EQ(server.requests().size(), 1u);
    // Each case would otherwise last at least a minute, so finishing under 10s shows the stop cut
    // the wait or the request short.
    EXPECT_LT(took, 10s);
  }
}

// The first start is free. The second waits the full 1s, and after 400ms more has passed the third
// waits only the remaining 600ms, since the clock's sleeps advance it.
TEST(RequestPacer, SpacesStartsByTheInterval) {
  auto clock = std::make_shared<quor_core::ManualClock>();
  RequestPacer pacer(1s, clock);

  pacer.wait_turn();
  pacer.wait_turn();
  clock->advance(400ms);
  pacer.wait_turn();

  EXPECT_EQ(clock->sleeps(), (std::vector<nanoseconds>{1s, 600ms}));
}

TEST(RequestPacer, ANearlySpentQuotaHoldsTheNextStart) {
  struct Case {
    std::string remaining;
    std::string reset;
    std::vector<nanoseconds> sleeps;
  };
  // A remaining count below 5 holds the next start until the reset, capped at 60s. "+0" counts as
  // zero. A remaining count of 5 or more, or a value that is not a number, leaves the pacer free.
  const std::vector<Case> cases = {
      {"4", "30", {30s}}, {"+0", "600", {60s}},  // capped
      {"5", "30", {}},                           // at the threshold: no slow-down
      {"4", "soon", {}},  {"many", "30", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remaining + " " + c.reset);
    auto clock = std::make_shared<quor_core::ManualClock>();
    RequestPacer pacer(nanoseconds::zero(), clock);

    pacer.note_quota(RetrySettings{},
                     {{"RateLimit-Remaining", c.remaining}, {"RateLimit-Reset", c.reset}});
    pacer.wait_turn();

    EXPECT_EQ(clock->sleeps(), c.sleeps);
  }
}

// The headers are matched regardless of case. The first reply leaves 1 remaining with a reset of
// 7, so only the second send sleeps, for 7s.
TEST(RequestPacer, AQuotaReplyThroughTheLoopDelaysTheNextRequest) {
  fakes::FakeServer server;
  server.on("GET", "/x", {{200, "ok", {{"ratelimit-remaining", "1"}, {"ratelimit-reset", "7"}}}});
  RetryFixture fixture;

  ASSERT_TRUE(fixture.send(server.url("/x")));
  ASSERT_TRUE(fixture.send(server.url("/x")));

  EXPECT_EQ(fixture.clock->sleeps(), std::vector<nanoseconds>{7s});
}

// A 401 is returned as a reply rather than an error. send_for_text replaces "sekret-123" with
// "***" and the byte that is not valid UTF-8 with U+FFFD. The request carries the provider's user
// agent.
TEST(ProviderHttp, RepliesAreReadAsTextWithoutTheSecrets) {
  const google_ads::NoProxyForFakes no_proxy;
  fakes::FakeServer server;
  server.on("GET", "/x", {{401, "bad token sekret-123 for abc \xff"}});
  auto http = make_provider_http(nanoseconds::zero(), std::make_shared<quor_core::ManualClock>());
  ASSERT_TRUE(http);

  const auto reply =
      send_for_text(*http, netkit::HttpRequest(server.url("/x")), {"sekret-123", "abc"});

  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 401);
  EXPECT_EQ(reply->text, "bad token *** for abc \uFFFD");
  EXPECT_EQ(server.requests().at(0).header("user-agent"), "Vantorium-popularity/0.1.2");
}

}  // namespace
}  // namespace popularity::http
