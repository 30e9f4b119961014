/*
 * Drives the paced client against a local fake server and a manual clock. It checks which answers
 * are retried, how long each retry waits and what error comes back. Every fixture client shares
 * clock_, so each back-off or pacing wait shows up in clock_->sleeps(). Sends go on one source,
 * "test", so pacing slots add to the back-off. Replies listed for a path are served in turn, and a
 * single listed reply answers every request. The last test runs on the system's clock to check the
 * overall deadline.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "quor-core/clock.h"
#include "quor-core/log.h"
#include "store-http/paced_client.h"
#include "tests/fakes/closed_port.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/scoped_env.h"

namespace store_http {
namespace {

using namespace std::chrono_literals;
using netkit::HttpError;
using netkit::HttpMethod;
using netkit::HttpRequest;
using netkit::HttpResponse;
using netkit::ProxyMode;
using quor_core::ManualClock;
using Sleeps = std::vector<std::chrono::nanoseconds>;

// A reply that never comes within any client's time-out.
const fakes::Reply kHang(200, "late", {}, std::chrono::minutes(10));

// Compresses in one pass: windowBits 15 + 16 asks zlib for a gzip wrapper, and deflateBound sizes
// the buffer so a single Z_FINISH call finishes. The string is then cut to the bytes written.
std::string gzip(std::string_view text) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

class PacedHttpClientTest : public ::testing::Test {
 protected:
  // Proxies come only from the test that asks for them, whatever the
  // machine's environment says.
  PacedHttpClient make_client(ProxyMode proxy = ProxyMode::direct(),
                              std::chrono::nanoseconds timeout = 20s) {
    PacedHttpConfig config = PacedHttpConfig().with_proxy(std::move(proxy));
    config.http.request_timeout = timeout;
    return make_client(std::move(config));
  }

  PacedHttpClient make_client(PacedHttpConfig config) {
    // value() throws if the build fails, so a test stops there instead of going on without a
    // client.
    return PacedHttpClient::build(std::move(config), clock_).value();
  }

  std::size_t requests_to(std::string_view path) const {
    std::size_t count = 0;
    // Counts by path alone; the query is kept apart from it in each recorded request.
    for (const auto& request : server_.requests()) count += request.path == path ? 1 : 0;
    return count;
  }

  std::expected<HttpResponse, HttpError> get(const PacedHttpClient& client, std::string path) {
    return client.send("test", HttpRequest(server_.url(path)));
  }

  fakes::FakeServer server_;
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
};

TEST_F(PacedHttpClientTest, RetriesServerErrorsWithGrowingDelays) {
  // The two 503s come first and then the 200, so the third attempt succeeds.
  server_.on("GET", "/flaky", {{503}, {503}, {200, "ok"}});
  std::vector<quor_core::log::Record> retries;
  quor_core::log::set_filter("netkit::client=debug");
  // Turns on the client's debug records and collects them. Filter and observer are reset before
  // any assertion, so an early return never leaves the observer pointing at the local vector.
  quor_core::log::set_observer([&](const quor_core::log::Record& r) { retries.push_back(r); });
  auto response = get(make_client(), "/flaky");
  quor_core::log::set_observer(nullptr);
  quor_core::log::set_filter("info");
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "ok");
  EXPECT_EQ(response->url, server_.url("/flaky"));
  // Delays of 1 s and 4 s; the second attempt also waits out its pacing slot.
  EXPECT_EQ(clock_->sleeps(), (Sleeps{1s, 200ms, 4s}));
  EXPECT_EQ(server_.requests().size(), 3u);
  // Only the two retries log at this level; the second names retry 2 and the error that caused it.
  ASSERT_EQ(retries.size(), 2u);
  EXPECT_EQ(retries[1].message, "retrying request");
  EXPECT_EQ(retries[1].fields, (std::vector<std::pair<std::string, std::string>>{
                                   {"channel", "test"},
                                   {"url", server_.url("/flaky")},
                                   {"retry", "2"},
                                   {"error", "HTTP 503 from " + server_.url("/flaky")}}));
}

TEST_F(PacedHttpClientTest, GivesUpOnServerErrorsAfterThreeRetries) {
  server_.on("GET", "/down", {{500}});
  auto response = get(make_client(), "/down?a=1");
  ASSERT_FALSE(response);
  // The error message carries the full URL, query included.
  EXPECT_EQ(response.error().message(), "HTTP 500 from " + server_.url("/down?a=1"));
  // The third attempt at 5.2 s reserved up to 6.4 s, and the 9 s back-off ends at 14.2 s, so no
  // pacing wait follows it.
  EXPECT_EQ(clock_->sleeps(), (Sleeps{1s, 200ms, 4s, 9s}));
  EXPECT_EQ(server_.requests().size(), 4u);
}

TEST_F(PacedHttpClientTest, OtherStatusesReturnAtOnceAndEndAThrottleStreak) {
  server_.on("GET", "/missing", {{404, "no such app"}});
  const PacedHttpClient client = make_client();
  // Starts a throttle streak of one, and doubles the multiplier, before the request.
  client.limiter().on_throttled(429, std::nullopt);
  auto response = client.send("test", HttpRequest(server_.url("/missing")).with_query("id", "7"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpError::Kind::Status);
  EXPECT_EQ(response.error().message(), "HTTP 404 from " + server_.url("/missing?id=7"));
  // A 404 is neither retried nor paced: the source's first slot is free.
  EXPECT_TRUE(clock_->sleeps().empty());
  // The 404 counted as a success: the next throttle starts a new streak.
  EXPECT_EQ(client.limiter().on_throttled(429, std::nullopt).pause, 60s);
}

TEST_F(PacedHttpClientTest, ThrottleAnswersReturnAtOnceWithTheirPause) {
  // Served in turn: a 429 with Retry-After in seconds, a bare 403, and a 429 whose Retry-After is
  // a date.
  server_.on("GET", "/busy",
             {{429, "slow down", {{"Retry-After", "120"}}},
              {403},
              {429, "", {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}}});
  const PacedHttpClient client = make_client();
  struct Expected {
    std::uint16_t status;
    std::chrono::seconds pause;
  };
  // Streak 1 with Retry-After 120; streak 2 (2 min); streak 3 (5 min, the date ignored).
  for (const auto& [status, pause] : {Expected{429, 120s}, {403, 120s}, {429, 300s}}) {
    auto response = get(client, "/busy");
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, HttpError::Kind::Throttled);
    EXPECT_EQ(response.error().status, status);
    EXPECT_EQ(response.error().pause, pause);
  }
  EXPECT_EQ(server_.requests().size(), 3u);  // never retried
  // The message names the status and the pause in seconds.
  EXPECT_EQ(HttpError::throttled(429, 120s).message(),
            "blocked by remote (HTTP 429); pause for 120s");
}

TEST_F(PacedHttpClientTest, TimeoutsAreRetriedThenReported) {
  server_.on("GET", "/slow", {kHang});
  // A 100 ms time-out against a reply due in ten minutes makes every attempt time out. Time-outs
  // get the same four waits as server errors.
  auto response = get(make_client(ProxyMode::direct(), 100ms), "/slow");
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpError::Kind::Timeout);
  EXPECT_TRUE(response.error().message().starts_with("request timed out: "));
  EXPECT_EQ(clock_->sleeps(), (Sleeps{1s, 200ms, 4s, 9s}));
}

// The deadline counts the back-off waits: a retry that could only start
// after it is not waited for.
TEST_F(PacedHttpClientTest, RetriesEndAtTheDeadline) {
  server_.on("GET", "/down", {{503}});
  PacedHttpConfig config = PacedHttpConfig().with_proxy(ProxyMode::direct());
  // A 10 s deadline cuts the 1 s, 4 s, 9 s schedule before its last retry.
  config.retry.deadline = 10s;
  auto response = make_client(std::move(config)).send("test", HttpRequest(server_.url("/down")));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(), "HTTP 503 from " + server_.url("/down"));
  // At 5.2 s the third retry would wait 9 s more.
  EXPECT_EQ(clock_->sleeps(), (Sleeps{1s, 200ms, 4s}));
  EXPECT_EQ(server_.requests().size(), 3u);
}

TEST_F(PacedHttpClientTest, RefusedConnectionsAreTransportErrors) {
  // Nothing listens on this port, so each attempt fails before any answer. The failure is retried
  // with the same four waits.
  const fakes::ClosedPort closed;
  auto response = make_client().send("test", HttpRequest(closed.base_url() + "/x"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpError::Kind::Transport);
  EXPECT_TRUE(response.error().message().starts_with("transport error: "));
  EXPECT_EQ(clock_->sleeps().size(), 4u);
}

TEST_F(PacedHttpClientTest, UnsendableRequestsAreRefusedWithoutRetry) {
  struct Case {
    std::string name;
    HttpRequest request;
    std::string message;
  };
  HttpRequest line_break(server_.url("/x"));
  // CR LF inside a value would start a new header line on the wire.
  line_break.headers = {{"X-Note", "a\r\nInjected: yes"}};
  HttpRequest bad_name(server_.url("/x"));
  bad_name.headers = {{"X Note", "a"}};
  const std::vector<Case> cases = {
      {"line break in a value", line_break,
       "invalid request: bad header value for 'X-Note': failed to parse header value"},
      {"space in a name", bad_name,
       "invalid request: bad header name 'X Note': invalid HTTP header name"},
      {"relative URL", HttpRequest("/search"), "invalid request: invalid URL: Bad scheme"},
      {"other scheme", HttpRequest("ftp://example.com/file"),
       "invalid request: URL scheme is not allowed"},
  };
  const PacedHttpClient client = make_client();
  for (const auto& c : cases) {
    auto response = client.send("test", c.request);
    ASSERT_FALSE(response) << c.name;
    EXPECT_EQ(response.error().message(), c.message) << c.name;
  }
  // Rejected before sending: the server saw nothing, and neither a back-off nor a pacing slot was
  // slept.
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_TRUE(clock_->sleeps().empty());
}

TEST_F(PacedHttpClientTest, SendsQueryHeadersAndBodyAsGiven) {
  server_.on("GET", "/search", {{200, "found"}});
  server_.on("POST", "/submit", {{200, "stored"}});
  const PacedHttpClient client = make_client();

  ASSERT_TRUE(get(client, "/search?country=us"));
  // The extra pairs are appended after the URL's own query with &, and the space goes out as +.
  auto found = client.send("test", HttpRequest(server_.url("/search?country=us"))
                                       .with_query("term", "photo editor")
                                       .with_query("limit", "10"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->url, server_.url("/search?country=us&term=photo+editor&limit=10"));

  HttpRequest post(server_.url("/submit"));
  post.method = HttpMethod::Post;
  // Repeated names stay separate entries; the server's first X-Tag is a.
  post.headers = {{"X-Tag", "a"}, {"X-Tag", "b"}, {"Accept", "application/json"}};
  post.body = std::string(2000, 'x');  // large enough that libcurl would ask to continue
  ASSERT_TRUE(client.send("test", post));

  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].query, "country=us");
  EXPECT_EQ(requests[0].header("User-Agent"), kDefaultUserAgent);
  EXPECT_EQ(requests[0].header("Accept"), "*/*");
  EXPECT_EQ(requests[1].query, "country=us&term=photo+editor&limit=10");
  EXPECT_EQ(requests[2].method, "POST");
  EXPECT_EQ(requests[2].body, *post.body);
  EXPECT_EQ(requests[2].header("Accept"), "application/json");
  // The client adds neither a Content-Type nor an Expect header to the POST, so the 2000-byte body
  // is sent without a 100-continue exchange.
  EXPECT_EQ(requests[2].header("Content-Type"), "");
  EXPECT_EQ(requests[2].header("Expect"), "");
  EXPECT_EQ(requests[2].header("X-Tag"), "a");
}

TEST_F(PacedHttpClientTest, CookiesAreKeptForEveryCopyOfTheClient) {
  server_.on("GET", "/login", {{200, "hi", {{"Set-Cookie", "session=abc; Path=/"}}}});
  server_.on("GET", "/account", {{200, "yours"}});
  const PacedHttpClient client = make_client();
  // The copy is taken before the login, yet the cookie set through the first client reaches the
  // copy's request.
  const PacedHttpClient copy = client;
  ASSERT_TRUE(get(client, "/login"));
  ASSERT_TRUE(get(copy, "/account"));
  EXPECT_EQ(server_.requests().at(1).header("Cookie"), "session=abc");
}

TEST_F(PacedHttpClientTest, FollowsRedirectsUpToTen) {
  // The relative Location is resolved against the server, and the response's url is the final one,
  // query included.
  server_.on("GET", "/old", {{302, "", {{"Location", "/new?x=1"}}}});
  server_.on("GET", "/new", {{200, "moved"}});
  server_.on("GET", "/loop", {{302, "", {{"Location", "/loop"}}}});
  const PacedHttpClient client = make_client();
  auto moved = get(client, "/old");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->url, server_.url("/new?x=1"));
  EXPECT_EQ(moved->body, "moved");

  // A redirect to itself never reaches an answer and ends as a transport error.
  auto looped = get(client, "/loop");
  ASSERT_FALSE(looped);
  EXPECT_EQ(looped.error().kind, HttpError::Kind::Transport);
}

TEST_F(PacedHttpClientTest, DecodesGzipAndReplacesInvalidUtf8) {
  const std::string text = "{\"results\":[" + std::string(500, ' ') + "]}";
  // The Content-Type says binary, yet the body is decoded by its Content-Encoding alone.
  server_.on("GET", "/packed",
             {{200,
               gzip(text),
               {{"Content-Encoding", "gzip"}, {"Content-Type", "application/octet-stream"}}}});
  // A lone \xe9 byte is not valid UTF-8 and comes back as U+FFFD.
  server_.on("GET", "/latin1", {{200, "caf\xe9"}});
  const PacedHttpClient client = make_client();
  auto packed = get(client, "/packed");
  ASSERT_TRUE(packed) << packed.error().message();
  EXPECT_EQ(packed->body, text);
  // The test sets no Accept-Encoding; the client advertises gzip itself.
  EXPECT_NE(server_.requests().at(0).header("Accept-Encoding").find("gzip"), std::string::npos);
  EXPECT_EQ(get(client, "/latin1")->body, "caf\uFFFD");
}

// The cap counts the bytes after unpacking; an answer past it ends there,
// holding no more than the cap, and is not asked for again.
TEST_F(PacedHttpClientTest, AnswersPastTheCapAreRefusedWithoutRetry) {
  constexpr std::size_t kCap = 64 * 1024;
  const fakes::Headers packed = {{"Content-Encoding", "gzip"},
                                 {"Content-Type", "application/octet-stream"}};
  // One MiB of spaces packs into under 4 KiB, so only the unpacked size can trip the cap.
  const std::string bomb = gzip(std::string(16 * kCap, ' '));
  ASSERT_LT(bomb.size(), kCap / 16);  // small on the wire
  // This body never ends, so only the cap can stop the transfer.
  server_.on("GET", "/endless",
             {fakes::Reply::without_end(200, std::string(4096, ' '),
                                        {{"Content-Type", "application/octet-stream"}})});
  server_.on("GET", "/bomb", {{200, bomb, packed}});
  // Exactly kCap bytes after unpacking still pass: the cap is inclusive.
  server_.on("GET", "/fits", {{200, gzip(std::string(kCap, ' ')), packed}});
  PacedHttpConfig config = PacedHttpConfig().with_proxy(ProxyMode::direct());
  config.http.max_body_bytes = kCap;
  const PacedHttpClient client = make_client(std::move(config));
  struct Case {
    std::string path;
    bool fits;
  };
  for (const Case& c : {Case{"/endless", false}, Case{"/bomb", false}, Case{"/fits", true}}) {
    SCOPED_TRACE(c.path);
    // The transfer ends at the cap: its error names it, and the answer
    // came once (nothing past the cap is asked for again).
    const HttpRequest request(server_.url(c.path));
    auto response = client.send(c.path, request);  // a source each: no pacing waits
    EXPECT_EQ(requests_to(c.path), 1u);
    if (c.fits) {
      ASSERT_TRUE(response) << response.error().message();
      EXPECT_EQ(response->body.size(), kCap);
      continue;
    }
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, HttpError::Kind::Transport);
    EXPECT_EQ(response.error().stage, HttpError::Stage::Body);
    EXPECT_EQ(response.error().message(), "transport error: answer body larger than 65536 bytes");
  }
  EXPECT_TRUE(clock_->sleeps().empty());  // no retry waited for
}

TEST_F(PacedHttpClientTest, ProxyModesDecideTheRoute) {
  const fakes::FakeServer proxy;
  fakes::ScopedEnv env;
  // no_proxy is cleared so the local fake server is not exempted from http_proxy.
  env.set("http_proxy", proxy.base_url()).unset("no_proxy").unset("NO_PROXY");
  struct Case {
    std::string name;
    ProxyMode mode;
    bool via_proxy;
  };
  // Strips the scheme to test a proxy given as host and port only.
  const std::string bare_host = proxy.base_url().substr(std::string("http://").size());
  const std::vector<Case> cases = {
      {"system follows http_proxy", ProxyMode::system(), true},
      {"direct ignores http_proxy", ProxyMode::direct(), false},
      {"proxy URL", ProxyMode::proxy_url(proxy.base_url()), true},
      {"host and port only", ProxyMode::proxy_url(bare_host), true},
  };
  server_.on("GET", "/route", {{200, "direct"}});
  for (const auto& c : cases) {
    // Counts are taken as differences because both servers keep the requests of earlier cases.
    const std::size_t proxied_before = proxy.requests().size();
    const std::size_t direct_before = server_.requests().size();
    (void)make_client(c.mode).send("test", HttpRequest(server_.url("/route")));
    EXPECT_EQ(proxy.requests().size() - proxied_before, c.via_proxy ? 1u : 0u) << c.name;
    EXPECT_EQ(server_.requests().size() - direct_before, c.via_proxy ? 0u : 1u) << c.name;
    if (c.via_proxy) {
      // Through a proxy, the request line carries the absolute target URL as its path.
      EXPECT_EQ(proxy.requests().back().path, server_.url("/route")) << c.name;
    }
  }
}

TEST_F(PacedHttpClientTest, StopTokenCancelsARequestInFlight) {
  server_.on("GET", "/slow", {kHang});
  const PacedHttpClient client = make_client();
  std::stop_source stop;
  // Waits until the server has the request, so the stop lands while it is in flight rather than
  // before sending.
  std::jthread canceller([&] {
    while (server_.requests().empty()) std::this_thread::yield();
    stop.request_stop();
  });
  auto response = client.send("test", HttpRequest(server_.url("/slow")), stop.get_token());
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpError::Kind::Cancelled);
  // A cancelled request is not retried, and its source's first slot needed no wait.
  EXPECT_TRUE(clock_->sleeps().empty());
}

// On the system's clock: a store that drips its answer holds one send no
// longer than the deadline, though each attempt alone may take a minute.
TEST(PacedHttpClientDeadline, ADrippingAnswerEndsBeforeTheDeadlineHasLongPassed) {
  fakes::FakeServer server;
  // One byte every 100 ms keeps each attempt alive well within its 60 s time-out, so only the 2 s
  // deadline can end it.
  server.on("GET", "/drip", {fakes::Reply::without_end(200, " ", {}, 100ms)});
  PacedHttpConfig config = PacedHttpConfig().with_proxy(ProxyMode::direct());
  config.http.request_timeout = 60s;
  config.retry.deadline = 2s;
  // Built without the manual clock, so waits and time-outs pass in real time.
  const PacedHttpClient client = PacedHttpClient::build(std::move(config)).value();

  const auto started = std::chrono::steady_clock::now();
  auto response = client.send("test", HttpRequest(server.url("/drip")));
  const auto took = std::chrono::steady_clock::now() - started;

  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpError::Kind::Timeout);
  // A single request: once the deadline has cut the first attempt, no retry starts.
  EXPECT_EQ(server.requests().size(), 1u);
  // Without the deadline: four minutes of attempts and 14 s of back-off.
  EXPECT_LT(took, 30s);
}

}  // namespace
}  // namespace store_http
