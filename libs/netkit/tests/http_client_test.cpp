#include "netkit/http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fakes/closed_port.h"
#include "tests/fakes/fake_server.h"

namespace netkit {
namespace {

HttpClient make_client(HttpConfig config = {}) {
  // Proxies come only from the test that asks for them, whatever the
  // machine's environment says.
  return HttpClient::build(std::move(config).with_proxy(ProxyMode::direct())).value();
}

TEST(PlainHttpClientTest, SendsEveryMethodWithItsBody) {
  struct Case {
    HttpMethod method;
    std::string name;
    std::optional<std::string> body;
  };
  const std::vector<Case> cases = {
      {HttpMethod::Get, "GET", std::nullopt},         {HttpMethod::Head, "HEAD", std::nullopt},
      {HttpMethod::Post, "POST", R"({"a":1})"},       {HttpMethod::Put, "PUT", "whole"},
      {HttpMethod::Patch, "PATCH", "part"},           {HttpMethod::Delete, "DELETE", std::nullopt},
      {HttpMethod::Options, "OPTIONS", std::nullopt}, {HttpMethod::Delete, "DELETE", "which"},
  };
  fakes::FakeServer server;
  const HttpClient client = make_client();
  for (const Case& c : cases) {
    server.on(c.name, "/thing", {{200, "answer to " + c.name}});
    HttpRequest request(server.url("/thing"));
    request.method = c.method;
    request.body = c.body;
    const auto response = client.send(request);
    ASSERT_TRUE(response) << c.name << ": " << response.error().message();
    EXPECT_EQ(response->status, 200) << c.name;
    EXPECT_EQ(response->body, c.method == HttpMethod::Head ? "" : "answer to " + c.name) << c.name;
    const fakes::Request arrived = server.requests().back();
    EXPECT_EQ(arrived.method, c.name);
    EXPECT_EQ(arrived.body, c.body.value_or("")) << c.name;
    // A body goes as given, with no content type of libcurl's choosing.
    EXPECT_EQ(arrived.header("Content-Type"), "") << c.name;
  }
  EXPECT_EQ(server.requests().size(), cases.size());
}

TEST(PlainHttpClientTest, ReturnsEveryAnswerWithItsHeadersAndBodyOnce) {
  fakes::FakeServer server;
  const std::string not_utf8 = "caf\xe9";
  server.on("GET", "/missing", {{404, R"({"error":"no such app"})", {{"X-Request-Id", "r1"}}}});
  server.on("GET", "/busy", {{429, "slow down", {{"Retry-After", "30"}}}});
  server.on("GET", "/refused", {{403, "not yours"}});
  server.on("GET", "/down", {{503, "maintenance"}});
  server.on("GET", "/bytes", {{200, not_utf8, {{"Content-Type", "application/octet-stream"}}}});
  const HttpClient client = make_client();
  struct Case {
    std::string path;
    std::uint16_t status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"/missing", 404, R"({"error":"no such app"})"},
      {"/busy", 429, "slow down"},
      {"/refused", 403, "not yours"},
      {"/down", 503, "maintenance"},
      {"/bytes", 200, not_utf8},
  };
  for (const Case& c : cases) {
    const auto response = client.send(HttpRequest(server.url(c.path)));
    ASSERT_TRUE(response) << c.path << ": " << response.error().message();
    EXPECT_EQ(response->status, c.status) << c.path;
    EXPECT_EQ(response->body, c.body) << c.path;
    EXPECT_EQ(response->is_success(), c.status == 200) << c.path;
  }
  EXPECT_EQ(server.requests().size(), cases.size());  // nothing retried

  const auto missing = client.send(HttpRequest(server.url("/missing")));
  EXPECT_EQ(find_header(missing->headers, "x-request-id"), "r1");
  EXPECT_EQ(find_header(missing->headers, "Content-Type"), "text/plain; charset=utf-8");
}

TEST(PlainHttpClientTest, SkipsTheBodiesOfTheStatusesAskedFor) {
  fakes::FakeServer server;
  server.on("GET", "/busy", {{429, std::string(100'000, 'x'), {{"Retry-After", "30"}}}});
  server.on("GET", "/fine", {{200, "kept"}});
  const HttpClient client = make_client();
  for (const std::string path : {"/busy", "/fine"}) {
    auto request = client.prepare(HttpRequest(server.url(path))).value();
    request.skip_body_statuses = {429, 403};
    const auto response = client.send(request);
    ASSERT_TRUE(response) << path << ": " << response.error().message();
    EXPECT_EQ(response->body, path == "/busy" ? "" : "kept") << path;
    if (path == "/busy") {
      EXPECT_EQ(find_header(response->headers, "Retry-After"), "30");
    }
  }
}

TEST(PlainHttpClientTest, FollowsRedirectsAsFarAsEachRequestAllows) {
  fakes::FakeServer server;
  server.on("GET", "/first", {{302, "", {{"Location", server.url("/second")}}}});
  server.on("GET", "/second", {{307, "", {{"Location", "/last"}}}});
  server.on("GET", "/last", {{200, "arrived"}});
  const HttpClient client = make_client();
  struct Case {
    int max_redirects;
    std::uint16_t status;  // 0: the transfer fails
    std::string final_path;
  };
  const std::vector<Case> cases = {
      {kDefaultMaxRedirects, 200, "/last"}, {2, 200, "/last"}, {1, 0, ""}, {0, 302, "/first"}};
  for (const Case& c : cases) {
    HttpRequest request(server.url("/first"));
    request.max_redirects = c.max_redirects;
    const auto response = client.send(request);
    if (c.status == 0) {
      ASSERT_FALSE(response) << c.max_redirects;
      EXPECT_EQ(response.error().kind, HttpError::Kind::Transport);
      continue;
    }
    ASSERT_TRUE(response) << c.max_redirects << ": " << response.error().message();
    EXPECT_EQ(response->status, c.status) << c.max_redirects;
    EXPECT_EQ(response->url, server.url(c.final_path)) << c.max_redirects;
  }
  // The handle that kept the first answer follows again for the next request.
  EXPECT_EQ(client.send(HttpRequest(server.url("/first")))->status, 200);
}

TEST(PlainHttpClientTest, NamesABodyPastTheCapAsSuch) {
  fakes::FakeServer server;
  const std::string bytes(1000, 'x');
  server.on("GET", "/big", {{200, bytes, {{"Content-Type", "application/octet-stream"}}}});
  HttpConfig capped;
  capped.max_body_bytes = bytes.size();
  EXPECT_EQ(make_client(capped).send(HttpRequest(server.url("/big")))->body, bytes);
  capped.max_body_bytes = bytes.size() - 1;
  const auto refused = make_client(capped).send(HttpRequest(server.url("/big")));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, HttpError::Kind::Transport);
  EXPECT_EQ(refused.error().stage, HttpError::Stage::Body);
}

// A download goes to its sink as it arrives, not into the answer, and the
// cap still counts every byte.
TEST(PlainHttpClientTest, ABodySinkTakesTheBodyInsteadOfTheAnswerWithinTheCap) {
  fakes::FakeServer server;
  std::string bytes;
  for (int i = 0; i < 100'000; ++i) bytes += static_cast<char>('a' + i % 26);
  server.on("GET", "/big", {{200, bytes, {{"Content-Type", "application/octet-stream"}}}});
  std::string received;
  std::vector<std::optional<std::uint64_t>> totals;
  HttpRequest request(server.url("/big"));
  request.body_sink = [&](std::string_view piece, std::optional<std::uint64_t> total) {
    received += piece;
    totals.push_back(total);
    return true;
  };
  HttpConfig capped;
  capped.max_body_bytes = bytes.size();
  const auto answer = make_client(capped).send(request);
  ASSERT_TRUE(answer) << answer.error().message();
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "");
  EXPECT_EQ(received, bytes);
  EXPECT_EQ(std::ranges::count(totals, std::optional<std::uint64_t>(bytes.size())),
            std::ssize(totals));

  received.clear();
  capped.max_body_bytes = bytes.size() - 1;
  const auto past_cap = make_client(capped).send(request);
  ASSERT_FALSE(past_cap);
  EXPECT_EQ(past_cap.error().stage, HttpError::Stage::Body);
  EXPECT_LT(received.size(), bytes.size());

  // A sink that cannot take a piece ends the transfer.
  request.body_sink = [](std::string_view, std::optional<std::uint64_t>) { return false; };
  const auto refused = make_client().send(request);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, HttpError::Kind::Transport);
}

// A request's own time-out shortens the client's, never lengthens it.
TEST(PlainHttpClientTest, TheShorterOfTheTwoTimeOutsEndsATransfer) {
  using namespace std::chrono_literals;
  fakes::FakeServer server;
  server.on("GET", "/late", {{200, "late", {}, 60s}});
  struct Case {
    std::chrono::nanoseconds client;
    std::chrono::nanoseconds request;
  };
  for (const Case& c : {Case{60s, 300ms}, Case{300ms, 60s}}) {
    HttpConfig config;
    config.request_timeout = c.client;
    const HttpClient client = make_client(config);
    PreparedRequest request = client.prepare(HttpRequest(server.url("/late"))).value();
    request.timeout = c.request;
    const auto response = client.send(request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, HttpError::Kind::Timeout);
  }
}

TEST(PlainHttpClientTest, SendsAUserAgentOnlyWhenGivenOne) {
  fakes::FakeServer server;
  server.on("GET", "/who", {{200}});
  HttpConfig named;
  named.user_agent = "Vantorium/0.1.2";
  ASSERT_TRUE(make_client().send(HttpRequest(server.url("/who"))));
  ASSERT_TRUE(make_client(named).send(HttpRequest(server.url("/who"))));
  EXPECT_EQ(server.requests().at(0).header("User-Agent"), "");
  EXPECT_EQ(server.requests().at(1).header("User-Agent"), "Vantorium/0.1.2");
}

TEST(PlainHttpClientTest, TellsARefusedConnectionFromOtherFailures) {
  fakes::ClosedPort closed;
  auto refused = make_client().send(HttpRequest(closed.base_url() + "/"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, HttpError::Kind::Transport);
  EXPECT_TRUE(refused.error().connection_refused);
  EXPECT_EQ(refused.error().stage, HttpError::Stage::Connect);

  fakes::FakeServer server;
  server.on("GET", "/hang", {{200, "late", {}, std::chrono::seconds(30)}});
  HttpConfig brief;
  brief.request_timeout = std::chrono::milliseconds(200);
  auto late = make_client(brief).send(HttpRequest(server.url("/hang")));
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().kind, HttpError::Kind::Timeout);
  EXPECT_FALSE(late.error().connection_refused);
}

// Offline is told apart from the remote's own failures; a name that could
// not be resolved is not tried again, since a second try at once fails
// alike.
TEST(PlainHttpClientTest, ConnectionFailuresAreToldApartAndUnresolvedNamesNotRetried) {
  using Stage = HttpError::Stage;
  struct Case {
    const char* name;
    HttpError error;
    bool connection_failure;
    bool retryable;
  };
  const Case cases[] = {
      {"unresolved", HttpError::unresolved("Could not resolve host: x"), true, false},
      {"refused", HttpError::refused("Failed to connect"), true, true},
      {"timed out", HttpError::timeout("slow"), true, true},
      {"reset", HttpError::transport("reset"), true, true},
      {"undecodable", HttpError::transport("bad gzip", Stage::Decode), false, true},
      {"too large", HttpError::transport("big", Stage::Body), false, false},
      {"server error", HttpError::status_error(503, "u"), false, true},
      {"client error", HttpError::status_error(404, "u"), false, false},
      {"cancelled", HttpError::cancelled(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error.is_connection_failure(), c.connection_failure);
    EXPECT_EQ(c.error.is_retryable(), c.retryable);
  }
}

}  // namespace
}  // namespace netkit
