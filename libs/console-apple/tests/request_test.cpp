/*
 * Tests the App Store Connect request layer against a local fake server. send_asc_request turns
 * each HTTP answer into JSON or a typed error. It signs anew and retries once after a 401, and it
 * refuses to send its token anywhere but the base origin. get_asc_paged follows absolute next
 * links page by page, up to 50 pages. Each case builds its own FakeAsc, so the replies and sent
 * requests of one case never mix with another's.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "console-apple/request.h"
#include "libs/console-apple/tests/fake_asc.h"
#include "quor-core/log.h"
#include "tests/fakes/log_capture.h"

namespace console_apple {
namespace {

using testing::FakeAsc;
using testing::page;
using testing::resource;

// Either the JSON dumped compactly or the error's message, so that successes and failures compare
// as one string.
std::string result_text(const std::expected<nlohmann::json, AppleConsoleError>& answer) {
  return answer ? answer->dump() : answer.error().message();
}

// An empty or all-white-space 200 body, and a 204, both read as JSON null. An error's text comes
// from each entry's "detail", else its "title", joined by "; ". An entry whose detail is not text,
// and an entry that is not an object, add nothing. Without any entries, the status "HTTP n" is
// used. Retry-After is honoured only as whole seconds, where a leading '+' is accepted. Fractions,
// negatives and dates give "retry later".
TEST(AscRequest, TurnsEachAnswerIntoItsJsonOrItsError) {
  const std::string forbidden =
      R"({"errors":[{"status":"403","title":"Forbidden","detail":"Not for this app"}]})";
  const std::string conflict =
      R"({"errors":[{"title":"Conflict"},{"title":"ignored","detail":"Version exists"},)"
      R"({"detail":7,"title":"hidden by a detail that is no text"},"odd"]})";
  const struct {
    fakes::Reply reply;
    std::string result;
  } kCases[] = {
      {{200, R"({"data":[]})", {{"Content-Type", "application/json"}}}, R"({"data":[]})"},
      {{200, ""}, "null"},
      {{200, " \n\t "}, "null"},
      {{204}, "null"},
      {{200, "all fine"},
       "unexpected App Store Connect response: expected value at line 1 column 1"},
      {{403, forbidden},
       "App Store Connect denied access (403): Not for this app. The API key lacks permission. "
       "Use a key with the App Manager (or Admin) role."},
      {{403, R"({"errors":[{"detail":"a"},{"detail":"b"}]})"},
       "App Store Connect denied access (403): a; b. The API key lacks permission. Use a key "
       "with the App Manager (or Admin) role."},
      {{409, conflict}, "App Store Connect API error 409: Conflict; Version exists"},
      {{500, "<html>down</html>", {{"Content-Type", "text/html"}}},
       "App Store Connect API error 500: HTTP 500"},
      {{404, R"({"errors":[]})"}, "App Store Connect resource not found: HTTP 404"},
      {{429, "", {{"Retry-After", "+30"}}}, "App Store Connect rate limit hit; retry after 30s"},
      {{429, "", {{"Retry-After", "1.5"}}}, "App Store Connect rate limit hit; retry later"},
      {{429, "", {{"Retry-After", "-3"}}}, "App Store Connect rate limit hit; retry later"},
      {{429, "", {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}},
       "App Store Connect rate limit hit; retry later"},
      {{401},
       "App Store Connect rejected the API key (401). Check issuer ID, key ID and that the "
       "key is not revoked."},
  };
  for (const auto& c : kCases) {
    FakeAsc fake;
    fake.server.on("GET", "/v1/thing", {c.reply});
    const auto answer =
        send_asc_request(*fake.client(), netkit::HttpMethod::Get, fake.server.url("/v1/thing"));
    EXPECT_EQ(result_text(answer), c.result) << c.reply.status << " " << c.reply.body;
    // Only a 401 is sent again.
    EXPECT_EQ(fake.sent().size(), c.reply.status == 401 ? 2u : 1u) << c.reply.status;
  }
}

// Debug logging for console_apple::http is switched on so that the retry's log line can be
// captured.
TEST(AscRequest, SignsAnewAndRetriesOnceAfterA401) {
  ASSERT_TRUE(quor_core::log::set_filter("info,console_apple::http=debug"));
  const fakes::LogCapture log;
  FakeAsc fake;
  fake.server.on("GET", "/v1/apps", {{401}, {200, R"({"ok":true})"}});
  const auto client = fake.client();
  // Mints a token before any request, so it can be compared with the bearer each attempt carries.
  const std::string stale = mint_asc_token(*client).value();
  fake.clock->advance(std::chrono::seconds(5));  // a new token differs in its iat

  EXPECT_EQ(
      result_text(send_asc_request(*client, netkit::HttpMethod::Get, fake.server.url("/v1/apps"))),
      R"({"ok":true})");
  // The first attempt carries the stale token. The retry carries a freshly signed one, and later
  // calls to mint_asc_token return that new token.
  ASSERT_EQ(fake.sent().size(), 2u);
  EXPECT_EQ(fake.bearer(0), stale);
  EXPECT_NE(fake.bearer(1), stale);
  EXPECT_EQ(mint_asc_token(*client).value(), fake.bearer(1));  // the new one is kept
  const auto logged = log.with_message("ASC returned 401; re-minting token and retrying once");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].target, "console_apple::http");
  // Restores the plain "info" filter, so the debug setting does not reach later tests.
  quor_core::log::set_filter("info");
}

TEST(AscRequest, SendsTheTokenNowhereButTheBaseOrigin) {
  FakeAsc fake;
  fakes::FakeServer elsewhere;
  elsewhere.on("GET", "/steal", {{200, "{}"}});
  fake.server.on("GET", "/v1/moved", {{302, "", {{"Location", elsewhere.url("/steal")}}}});
  const auto client = fake.client();

  // Refused before signing or sending: another port of the same host.
  const auto direct = send_asc_request(*client, netkit::HttpMethod::Get, elsewhere.url("/steal"));
  // Another port on the same host counts as another origin. A string that does not parse has no
  // host at all and is refused too.
  EXPECT_EQ(result_text(direct), "refusing to send credentials to host '127.0.0.1'");
  EXPECT_EQ(result_text(send_asc_request(*client, netkit::HttpMethod::Get, "not a url")),
            "refusing to send credentials to host ''");

  // A redirect to it is the answer, not followed.
  const auto moved =
      send_asc_request(*client, netkit::HttpMethod::Get, fake.server.url("/v1/moved"));
  // The 302 comes back as an API error. Nothing reaches the other server, and exactly one request
  // is sent.
  EXPECT_EQ(result_text(moved), "App Store Connect API error 302: HTTP 302");
  EXPECT_TRUE(elsewhere.requests().empty());
  EXPECT_EQ(fake.sent().size(), 1u);
}

// A server that quotes the request back in its refusal: the message, which
// is shown and stored, never carries the token.
TEST(AscRequest, KeepsTheTokenOutOfARefusalThatQuotesTheRequest) {
  FakeAsc fake;
  fake.server.on("GET", "/v1/apps",
                 {fakes::Reply::echoing(403, R"({"errors":[{"detail":"{request-json}"}]})")});
  const auto answer =
      send_asc_request(*fake.client(), netkit::HttpMethod::Get, fake.server.url("/v1/apps"));
  ASSERT_FALSE(answer);
  const std::string message = answer.error().message();
  // The quoted request shows the Authorization header masked as "Bearer ***".
  EXPECT_NE(message.find("Authorization: Bearer ***"), std::string::npos) << message;
  const std::string token = fake.bearer(0);
  // Checks that the token's text from its last dot onward appears nowhere in the message.
  EXPECT_EQ(message.find(token.substr(token.rfind('.'))), std::string::npos) << message;
}

// Each page holds one "apps" resource whose id is its page number. It links to the next page
// unless it is the last and more_after is false.
TEST(AscPaging, GathersTheDataOfUpTo50PagesInOrder) {
  const auto pages = [](FakeAsc& fake, int count, bool more_after) {
    std::vector<fakes::Reply> replies;
    for (int i = 1; i <= count; ++i) {
      const bool next = i < count || more_after;
      replies.push_back(
          {200, page({resource("apps", std::to_string(i))},
                     next ? std::optional(fake.server.url("/v1/apps?cursor=" + std::to_string(i)))
                          : std::nullopt)});
    }
    fake.server.on("GET", "/v1/apps", replies);
  };
  FakeAsc full;
  pages(full, 50, false);
  // The path is given without a leading slash and is still sent as "/v1/apps?limit=200". The 50th
  // request follows page 49's cursor.
  const auto fifty = get_asc_paged(*full.client(), "v1/apps?limit=200");
  ASSERT_TRUE(fifty) << fifty.error().message();
  ASSERT_EQ(fifty->size(), 50u);
  EXPECT_EQ(fifty->front()["id"], "1");
  EXPECT_EQ(fifty->back()["id"], "50");
  EXPECT_EQ(full.sent().front().target, "/v1/apps?limit=200");
  EXPECT_EQ(full.sent().back().target, "/v1/apps?cursor=49");

  FakeAsc endless;
  // 51 linked pages. The 50th page still has a next link, so paging stops with an error after 50
  // requests, without a 51st.
  pages(endless, 51, false);
  const auto more = get_asc_paged(*endless.client(), "/v1/apps?limit=200");
  EXPECT_EQ(more ? "" : more.error().message(), "pagination exceeded 50 pages");
  EXPECT_EQ(endless.sent().size(), 50u);
}

// The first page's next link decides what happens. A link that is not absolute is a bad response.
// An absolute link to another origin is refused before any request. Only a link on the base origin
// is followed, to a second page whose id is "2".
TEST(AscPaging, FollowsOnlyAbsoluteNextLinksOnTheBaseOrigin) {
  fakes::FakeServer elsewhere;
  const struct {
    std::string first_page;
    std::string result;  // ids gathered, or the error
    std::size_t requests;
  } kCases[] = {
      // A single resource in "data" adds nothing, but its next link counts.
      {R"({"data":{"type":"apps","id":"x"},"links":{"next":"NEXT"}})", "2", 2},
      {R"({"data":[{"id":"1"}],"links":{"next":null}})", "1", 1},
      {R"({"data":[{"id":"1"}],"links":{"next":"v1/apps?cursor=2"}})",
       "unexpected App Store Connect response: bad links.next: ", 1},
      {R"({"data":[{"id":"1"}],"links":{"next":"ELSEWHERE"}})",
       "refusing to send credentials to host '127.0.0.1'", 1},
  };
  for (const auto& c : kCases) {
    FakeAsc fake;
    std::string first = c.first_page;
    // Placeholders in the first page are replaced by real server URLs, which are known only once
    // the servers exist.
    if (const auto at = first.find("NEXT"); at != std::string::npos) {
      first.replace(at, 4, fake.server.url("/v1/apps?cursor=2"));
    }
    if (const auto at = first.find("ELSEWHERE"); at != std::string::npos) {
      first.replace(at, 9, elsewhere.url("/v1/apps"));
    }
    fake.server.on("GET", "/v1/apps", {{200, first}, {200, page({resource("apps", "2")})}});
    const auto listed = get_asc_paged(*fake.client(), "v1/apps");
    std::string result;
    if (listed) {
      for (const auto& element : *listed) result += element["id"].get<std::string>();
    } else {
      result = listed.error().message();
    }
    // starts_with, because the "bad links.next" message continues with details these cases do not
    // pin down.
    EXPECT_TRUE(result.starts_with(c.result)) << result;
    EXPECT_EQ(fake.sent().size(), c.requests) << c.first_page;
  }
  // Across all cases, no request ever reaches the other server.
  EXPECT_TRUE(elsewhere.requests().empty());
}

}  // namespace
}  // namespace console_apple
