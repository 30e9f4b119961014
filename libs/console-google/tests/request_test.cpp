/*
 * Tests play_send, which sends one request to the Play API through a client wired to a FakeGoogle
 * server and returns either the parsed JSON body or a GoogleConsoleError. Each test queues canned
 * replies on the fake server by method and path, calls play_send, then compares the result and the
 * requests the server recorded. The cases cover how each status and body maps to a result, the
 * single retry with a fresh token after a 401, stopping through a stop token, masking of
 * credentials in quoted refusals, encoding of bodies, queries and headers, and refusal of paths
 * that leave the API origin.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <string>

#include <nlohmann/json.hpp>

#include "console-google/request.h"
#include "libs/console-google/tests/fake_google.h"
#include "quor-core/log.h"
#include "tests/fakes/log_capture.h"

namespace console_google {
namespace {

using testing::FakeGoogle;
using testing::grant;
using testing::Sent;

// Folds success and failure into one string so one table column can hold either: the JSON dump on
// success (an empty body dumps as "null"), the error message otherwise.
std::string result_text(const std::expected<nlohmann::json, GoogleConsoleError>& answer) {
  return answer ? answer->dump() : answer.error().message();
}

// The server path that the relative "applications/thing" resolves to under the fake client's base,
// so replies registered here are what play_send receives.
constexpr std::string_view kThing = "/androidpublisher/v3/applications/thing";

TEST(PlaySend, TurnsEachAnswerIntoItsJsonOrItsError) {
  // The 403 messages end with this hint, so the expected rows are built by appending it.
  const std::string hint(kPlayForbiddenHint);
  // Rows worth noting: a whitespace-only body counts as empty, a non-JSON 200 fails to parse, a
  // non-string error message falls back to "HTTP 403", and Retry-After is used only as whole
  // non-negative seconds (an optional "+" is accepted), so "1.5", "-3" and a date all give "retry
  // later".
  const struct {
    fakes::Reply reply;
    std::string result;
  } kCases[] = {
      {{200, R"({"id":"1"})", {{"Content-Type", "application/json"}}}, R"({"id":"1"})"},
      {{200, ""}, "null"},
      {{200, " \r\n\t "}, "null"},
      {{204}, "null"},
      {{200, "OK"}, "unexpected Google Play response: expected value at line 1 column 1"},
      {{403, R"({"error":{"code":403,"message":"The caller does not have permission"}})"},
       "Google Play denied access (403): The caller does not have permission. " + hint},
      {{403, R"({"error":{"message":7}})"}, "Google Play denied access (403): HTTP 403. " + hint},
      {{404, R"({"error":{"message":"Package not found: a.b."}})"},
       "Google Play resource not found: Package not found: a.b."},
      {{500, "<html>down</html>"}, "Google Play API error 500: HTTP 500"},
      {{409, R"({"error":{"message":"edit conflict"}})"},
       "Google Play API error 409: edit conflict"},
      {{429, "", {{"Retry-After", "120"}}}, "Google Play rate limit hit; retry after 120s"},
      {{429, "", {{"Retry-After", "+7"}}}, "Google Play rate limit hit; retry after 7s"},
      {{429, "", {{"Retry-After", "1.5"}}}, "Google Play rate limit hit; retry later"},
      {{429, "", {{"Retry-After", "-3"}}}, "Google Play rate limit hit; retry later"},
      {{429, "", {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}},
       "Google Play rate limit hit; retry later"},
      {{302, "", {{"Location", "/androidpublisher/v3/other"}}},
       "Google Play API error 302: HTTP 302"},
      {{401}, "Google Play rejected the access token (401)"},
  };
  // A fresh fake for each row, so api_sent counts only this row's requests and no token is cached
  // from an earlier row.
  for (const auto& c : kCases) {
    FakeGoogle fake;
    fake.server.on("GET", std::string(kThing), {c.reply});
    // Streaming the status and body names the failing row, since the loop hides which one it was.
    EXPECT_EQ(result_text(play_send(*fake.client(), netkit::HttpMethod::Get, "applications/thing")),
              c.result)
        << c.reply.status << " " << c.reply.body;
    // Only a 401 is sent again; a redirect is not followed.
    EXPECT_EQ(fake.api_sent().size(), c.reply.status == 401 ? 2u : 1u) << c.reply.status;
  }
}

// A stopped request ends as a transport failure instead of waiting for the
// answer, so a job that sends to the Play API can be stopped.
TEST(PlaySend, AStoppedRequestEndsWithoutItsAnswer) {
  FakeGoogle fake;
  // The reply is held back for 30 seconds; with stop requested before the call, a quick failure
  // shows the call did not wait for it.
  fake.server.on("GET", std::string(kThing), {{200, "{}", {}, std::chrono::seconds(30)}});
  std::stop_source stop;
  stop.request_stop();
  // Empty query and null body, so the stop token can be passed as the last argument.
  const auto answer = play_send(*fake.client(), netkit::HttpMethod::Get, "applications/thing", {},
                                nullptr, stop.get_token());
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().is<GoogleConsoleError::Network>()) << answer.error().message();
}

// A server that quotes the request back in its refusal: the message, which
// is shown and stored, never carries the token or the signed assertion.
TEST(PlaySend, KeepsCredentialsOutOfARefusalThatQuotesTheRequest) {
  FakeGoogle fake;
  fake.server.on("POST", "/token", {grant("ya29.secret-token")});
  // The echoing reply puts the request back into the error message, the way a server quoting the
  // request would.
  fake.server.on("GET", std::string(kThing),
                 {fakes::Reply::echoing(409, R"({"error":{"message":"{request-json}"}})")});
  const auto refused = play_send(*fake.client(), netkit::HttpMethod::Get, "applications/thing");
  ASSERT_FALSE(refused);
  // Finding the masked header proves the request really was quoted, so the absence check below is
  // not passing by accident.
  EXPECT_NE(refused.error().message().find("Bearer ***"), std::string::npos)
      << refused.error().message();
  EXPECT_EQ(refused.error().message().find("ya29.secret-token"), std::string::npos);

  // Second half: the token endpoint itself quotes the posted form in a 400, which carries the
  // signed assertion.
  FakeGoogle signing_in;
  signing_in.server.on(
      "POST", "/token",
      {fakes::Reply::echoing(400,
                             R"({"error":"invalid_grant","error_description":"{request-json}"})")});
  const auto failed =
      play_send(*signing_in.client(), netkit::HttpMethod::Get, "applications/thing");
  ASSERT_FALSE(failed);
  const std::string message = failed.error().message();
  EXPECT_NE(message.find("&assertion=***"), std::string::npos) << message;
  const std::string body = signing_in.server.requests().at(0).body;
  // The recorded body ends in the assertion's signature, the part after its last '.'; that tail
  // must appear nowhere in the message.
  EXPECT_EQ(message.find(body.substr(body.rfind('.'))), std::string::npos) << message;
}

TEST(PlaySend, ExchangesANewTokenAndRetriesOnceAfterA401) {
  // Debug level for the client's log target is needed for the retry message to be captured.
  ASSERT_TRUE(quor_core::log::set_filter("info,console_google::client=debug"));
  const fakes::LogCapture log;
  FakeGoogle fake;
  // Two grants: "stale" serves the first API call, "fresh" the retry after the 401.
  fake.server.on("POST", "/token", {grant("stale"), grant("fresh")});
  fake.server.on("GET", std::string(kThing), {{401}, {200, R"({"ok":true})"}});
  EXPECT_EQ(result_text(play_send(*fake.client(), netkit::HttpMethod::Get, "applications/thing")),
            R"({"ok":true})");
  const std::vector<Sent> sent = fake.sent();
  // Order expected: token exchange, API call with "stale", token exchange, API call with "fresh";
  // bearer(i) reads the token sent with request i.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].target, "/token");
  EXPECT_EQ(fake.bearer(1), "stale");
  EXPECT_EQ(sent[2].target, "/token");
  EXPECT_EQ(fake.bearer(3), "fresh");
  EXPECT_EQ(log.with_message("Play API returned 401; refreshing token and retrying once").size(),
            1u);

  // A 403 after the 401 is not retried again.
  FakeGoogle denied;
  // The retry gets a 403, which is returned as Forbidden, and no third API request follows.
  denied.server.on("GET", std::string(kThing), {{401}, {403}});
  EXPECT_TRUE(play_send(*denied.client(), netkit::HttpMethod::Get, "applications/thing")
                  .error()
                  .is<GoogleConsoleError::Forbidden>());
  EXPECT_EQ(denied.api_sent().size(), 2u);
}

TEST(PlaySend, SendsBodiesQueriesAndHeaders) {
  FakeGoogle fake;
  const std::string edit = "/androidpublisher/v3/applications/a.b/edits/1";
  fake.server.on("PATCH", edit + "/listings/de", {{200, "{}"}});
  fake.server.on("POST", edit + ":commit", {{200, "{}"}});
  fake.server.on("DELETE", edit, {{204}});
  const auto client = fake.client();
  // Non-ASCII text checks that the JSON body round-trips unchanged.
  const nlohmann::json body = {{"title", "Ünïcode"}};
  ASSERT_TRUE(play_send(*client, netkit::HttpMethod::Patch, "applications/a.b/edits/1/listings/de",
                        {{"x y", "a&b"}}, &body));
  ASSERT_TRUE(play_send(*client, netkit::HttpMethod::Post, "applications/a.b/edits/1:commit",
                        {{"changesNotSentForReview", "true"}}));
  ASSERT_TRUE(play_send(*client, netkit::HttpMethod::Delete, "applications/a.b/edits/1"));
  const std::vector<fakes::Request> requests = fake.server.requests();
  ASSERT_EQ(requests.size(), 4u);  // one token exchange serves all three
  EXPECT_EQ(requests[1].method, "PATCH");
  EXPECT_EQ(requests[1].path, "/androidpublisher/v3/applications/a.b/edits/1/listings/de");
  EXPECT_EQ(requests[1].query, "x+y=a%26b");
  EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
  EXPECT_EQ(nlohmann::json::parse(requests[1].body), body);
  EXPECT_EQ(requests[2].path, "/androidpublisher/v3/applications/a.b/edits/1:commit");
  // A POST with no body still carries Content-Length 0, while the DELETE below carries none.
  EXPECT_EQ(requests[2].header("Content-Length"), "0");
  EXPECT_EQ(requests[3].method, "DELETE");
  EXPECT_EQ(requests[3].header("Content-Length"), "");
  // token-1 is the fake's first grant, reused for the third call because it is still fresh.
  EXPECT_EQ(requests[3].header("Authorization"), "Bearer token-1");
}

TEST(PlaySend, RefusesPathsThatLeaveTheApiOrigin) {
  FakeGoogle fake;
  const auto client = fake.client();
  const struct {
    std::string path;
    std::string error;
  } kCases[] = {
      {"https://evil.example/x", "refusing to send credentials to host 'evil.example'"},
      {"//evil.example/x", "refusing to send credentials to host 'evil.example'"},
      // A colon before any slash makes a scheme of its own.
      {"edits:commit",
       "invalid input: bad path 'edits:commit': Unsupported number of slashes following scheme"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(result_text(play_send(*client, netkit::HttpMethod::Get, c.path)), c.error) << c.path;
  }
  // A leading "/" replaces the base path but stays on the origin.
  fake.server.on("GET", "/root", {{200, "1"}});
  EXPECT_EQ(result_text(play_send(*client, netkit::HttpMethod::Get, "/root")), "1");
  // Only the "/root" request reached the API, so none of the refused paths was sent.
  EXPECT_EQ(fake.api_sent(), (std::vector<Sent>{{"GET", "/root", ""}}));
}

}  // namespace
}  // namespace console_google
