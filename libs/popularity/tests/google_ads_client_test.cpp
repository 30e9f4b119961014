/*
 * Exercises the Google Ads client against the fake server. It covers the exact token and
 * keyword-planner requests, token reuse and sharing, and how failures become messages with secrets
 * masked. It also covers retry waits on the manual clock, and decoding planner replies and error
 * bodies without a server.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libs/popularity/tests/fake_google_ads.h"
#include "popularity/google_ads/google_ads_client.h"
#include "quor-core/clock.h"

namespace popularity::google_ads {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr std::string_view kPlannerPath = FakeGoogleAds::kPlannerPath;
using PlannerFixture = FakeGoogleAds;

const std::vector<std::string> kOnePlannerPhrase = {"photo editor"};

TEST(GoogleAdsClient, SendsTheTokenAndPlannerRequestsGoogleExpects) {
  PlannerFixture fixture;
  fixture.token_replies({{200, std::string(FakeGoogleAds::kToken)}});
  fixture.planner_replies({{200, R"({"results":[]})"}});
  auto account = fake_google_account();
  account.oauth_client_secret = "s&cret =1";
  account.login_customer_id = "9876543210";

  // Trailing slashes of the API base are ignored.
  const auto reply =
      fixture.client(account, "//")
          ->historical_metrics(std::vector<std::string>{"photo editor", "Ärger \"quoted\""}, 1001,
                               2276);

  ASSERT_TRUE(reply) << reply.error().message();
  const auto token = fixture.requests_to("/token");
  ASSERT_EQ(token.size(), 1u);
  EXPECT_EQ(token[0].header("content-type"), "application/x-www-form-urlencoded");
  // The secret "s&cret =1" is form-encoded as s%26cret+%3D1: '&' becomes %26, the space '+' and
  // '=' %3D, so the secret cannot split the form.
  EXPECT_EQ(token[0].body,
            "grant_type=refresh_token&client_id=client-id&client_secret=s%26cret+%3D1"
            "&refresh_token=refresh-token-1");
  const auto planner = fixture.requests_to(kPlannerPath);
  ASSERT_EQ(planner.size(), 1u);
  EXPECT_EQ(planner[0].header("authorization"), "Bearer ya29.token-1");
  EXPECT_EQ(planner[0].header("developer-token"), "dev-token-1");
  EXPECT_EQ(planner[0].header("login-customer-id"), "9876543210");
  EXPECT_EQ(planner[0].header("content-type"), "application/json");
  // Keys appear in alphabetical order, and the two ids become languageConstants/1001 and
  // geoTargetConstants/2276. The non-ASCII letter is sent unescaped as UTF-8, and the inner quotes
  // are escaped.
  EXPECT_EQ(
      planner[0].body,
      R"({"geoTargetConstants":["geoTargetConstants/2276"],"includeAdultKeywords":false,)"
      R"("keywordPlanNetwork":"GOOGLE_SEARCH","keywords":["photo editor","Ärger \"quoted\""],)"
      R"("language":"languageConstants/1001"})");
}

TEST(GoogleAdsClient, LeavesTheManagerHeaderOutWithoutAManager) {
  PlannerFixture fixture;
  fixture.token_replies({{200, std::string(FakeGoogleAds::kToken)}});
  fixture.planner_replies({{200, "{}"}});

  ASSERT_TRUE(fixture.client()->historical_metrics(kOnePlannerPhrase, 1000, 2840));

  const auto planner = fixture.requests_to(kPlannerPath);
  ASSERT_EQ(planner.size(), 1u);
  // The default account has no login customer id, and the header reads back empty.
  EXPECT_EQ(planner[0].header("login-customer-id"), "");
}

TEST(GoogleAdsClient, KeepsTheTokenUntilAMinuteBeforeItRunsOut) {
  struct Case {
    std::string reply;
    std::chrono::seconds usable;
  };
  const std::vector<Case> cases = {
      {R"({"access_token":"t","expires_in":3599})", 3539s},
      {R"({"access_token":"t","expires_in":null,"token_type":"Bearer"})", 3540s},
      {R"({"access_token":"t"})", 3540s},
      {R"({"access_token":"t","expires_in":30})", 0s},
  };
  // A token is reused until 60 seconds before it expires. A lifetime of 3599 gives 3539 usable
  // seconds, so the token is still held after 3538 and refreshed at 3539. A missing or null
  // lifetime counts as 3600. A 30-second token is under the margin, so the next call refreshes at
  // once.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    PlannerFixture fixture;
    fixture.token_replies({{200, c.reply}});
    const auto client = fixture.client();

    ASSERT_TRUE(client->access_token());
    if (c.usable > 0s) {
      fixture.clock->advance(c.usable - 1s);
      ASSERT_TRUE(client->access_token());
      EXPECT_EQ(fixture.requests_to("/token").size(), 1u);
    }
    fixture.clock->advance(1s);
    ASSERT_TRUE(client->access_token());
    EXPECT_EQ(fixture.requests_to("/token").size(), 2u);
  }
}

TEST(GoogleAdsClient, ConcurrentCallersShareOneRefresh) {
  PlannerFixture fixture;
  fixture.token_replies({{200, std::string(FakeGoogleAds::kToken), {}, 300ms}});
  const auto client = fixture.client();

  // Four threads ask while the only token reply is delayed 300 ms. value_or keeps a failed call
  // from throwing inside a thread; the failure shows as an empty token instead.
  std::vector<std::string> tokens(4);
  {
    std::vector<std::jthread> callers;
    for (auto& token : tokens) {
      callers.emplace_back([&client, &token] { token = client->access_token().value_or(""); });
    }
  }

  EXPECT_EQ(fixture.requests_to("/token").size(), 1u);
  for (const auto& token : tokens) EXPECT_EQ(token, "ya29.token-1");
}

TEST(GoogleAdsClient, TokenEndpointFailures) {
  struct Case {
    fakes::Reply reply;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{400, "  {\"error\":\"invalid_grant\",\"error_description\":\"Bad refresh-token-1\"}\n"},
       "authentication failed: Google rejected the OAuth refresh token (400): "
       "{\"error\":\"invalid_grant\",\"error_description\":\"Bad ***\"}"},
      {{401, "no"}, "authentication failed: Google rejected the OAuth refresh token (401): no"},
      {{500, "down"}, "upstream error 500: down"},
      {{200, "{}"}, "unexpected response: token response missing access_token"},
      {{200, R"({"access_token":7})"}, "unexpected response: token response missing access_token"},
      {{200, R"({"access_token":"t","expires_in":-5})"},
       "unexpected response: token response missing access_token"},
      {{200, R"({"access_token":"t"} x)"},
       "unexpected response: token response missing access_token"},
  };
  // A 400 or 401 becomes an authentication failure with the body trimmed and the refresh token
  // masked. A 500 stays an upstream error. A 200 without a string token, with a negative lifetime
  // or with trailing text is an unexpected response. No case sends a planner request.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    PlannerFixture fixture;
    fixture.token_replies({c.reply});
    fixture.planner_replies({{200, "{}"}});

    const auto reply = fixture.client()->historical_metrics(kOnePlannerPhrase, 1000, 2840);

    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message(), c.message);
    EXPECT_TRUE(fixture.requests_to(kPlannerPath).empty());
  }
}

TEST(GoogleAdsClient, AnsweredOnceWithANewTokenAfterA401) {
  PlannerFixture fixture;
  fixture.token_replies(
      {{200, R"({"access_token":"old-token"})"}, {200, R"({"access_token":"new-token"})"}});
  fixture.planner_replies({{401, "expired"}, {200, R"({"results":[{"text":"photo editor"}]})"}});

  // The planner's 401 makes the client fetch a second token and repeat the request once with it,
  // and that repeat succeeds.
  const auto reply = fixture.client()->historical_metrics(kOnePlannerPhrase, 1000, 2840);

  ASSERT_TRUE(reply) << reply.error().message();
  ASSERT_EQ(reply->results.size(), 1u);
  EXPECT_EQ(fixture.requests_to("/token").size(), 2u);
  const auto planner = fixture.requests_to(kPlannerPath);
  ASSERT_EQ(planner.size(), 2u);
  EXPECT_EQ(planner[1].header("authorization"), "Bearer new-token");
}

TEST(GoogleAdsClient, PlannerFailures) {
  const std::string long_body(400, 'x');
  struct Case {
    std::string name;
    std::vector<fakes::Reply> replies;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"401 twice",
       {{401, R"({"error":{"code":401,"message":"Request had invalid credentials."}})"}},
       "authentication failed: Google Ads rejected the credentials: Request had invalid "
       "credentials."},
      {"403",
       {{403, R"({"error":{"message":"The developer token is not approved."}})"}},
       "forbidden: Google Ads denied access (check developer token approval and customer "
       "access): The developer token is not approved."},
      {"403 with a message that is no text",
       {{403, R"({"error":{"message":5}})"}},
       R"(forbidden: Google Ads denied access (check developer token approval and customer access): {"error":{"message":5}})"},
      {"500 not JSON", {{500, long_body}}, "upstream error 500: " + long_body.substr(0, 300) + "…"},
      {"secrets quoted",
       {{400, R"({"error":{"message":"bad ya29.token-1 for refresh-token-1 dev-token-1"}})"}},
       "upstream error 400: bad *** for *** ***"},
      {"503 six times", {{503, "busy"}}, "rate limited (retry after None)"},
      {"429 until the end",
       {{429, "", {{"Retry-After", "7"}}}},
       "rate limited (retry after Some(7s))"},
  };
  // Google's error message is used when it is a string, and the whole body otherwise. A non-JSON
  // 500 body is cut to 300 characters plus an ellipsis. The access, refresh and developer tokens
  // are masked. A 503 ends as rate limited with no known wait, and a 429 keeps its Retry-After of
  // 7 seconds.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlannerFixture fixture;
    fixture.token_replies({{200, std::string(FakeGoogleAds::kToken)}});
    fixture.planner_replies(c.replies);

    const auto reply = fixture.client()->historical_metrics(kOnePlannerPhrase, 1000, 2840);

    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message(), c.message);
  }
}

TEST(GoogleAdsClient, RepeatsOverloadedRepliesAfterTheirDelay) {
  PlannerFixture fixture;
  fixture.token_replies(
      {{503, "", {{"Retry-After", "1"}}}, {200, std::string(FakeGoogleAds::kToken)}});
  fixture.planner_replies({{429, "", {{"Retry-After", "3"}}}, {200, "{}"}});

  ASSERT_TRUE(fixture.client()->historical_metrics(kOnePlannerPhrase, 1000, 2840));

  // Each Retry-After, 1 second from the token endpoint and then 3 from the planner, is slept on
  // the manual clock in order, so the waits are recorded without being taken.
  EXPECT_EQ(fixture.clock->sleeps(), (std::vector<std::chrono::nanoseconds>{1s, 3s}));
}

TEST(GoogleAdsClient, AnEmptyBatchSendsNothing) {
  PlannerFixture fixture;
  const auto reply = fixture.client()->historical_metrics({}, 1000, 2840);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->results.empty());
  // An empty phrase list returns an empty result without even fetching a token.
  EXPECT_TRUE(fixture.server.requests().empty());
}

TEST(GoogleAdsClient, ALineBreakInTheDeveloperTokenSendsNoPlannerRequest) {
  PlannerFixture fixture;
  fixture.token_replies({{200, std::string(FakeGoogleAds::kToken)}});
  auto account = fake_google_account();
  account.developer_token = "dev\r\nX-Injected: yes";

  const auto reply = fixture.client(account)->historical_metrics(kOnePlannerPhrase, 1000, 2840);

  // The developer token contains CR LF. The call fails as a network error, and no planner request
  // reaches the server.
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().message(), "network error: request failed");
  EXPECT_TRUE(fixture.requests_to(kPlannerPath).empty());
}

TEST(PlannerReply, DecodesVolumesSentAsNumbersOrTexts) {
  const auto reply = read_planner_reply(200, R"({"results":[
      {"text":"a","keywordMetrics":{"avgMonthlySearches":1200,"competition":"LOW"}},
      {"text":"b","keywordMetrics":{"avgMonthlySearches":"1200"},"closeVariants":["bb"]},
      {"text":"c","keywordMetrics":{"avgMonthlySearches":"-3"},"other":[1]},
      {"text":"d","keywordMetrics":null},
      {"text":"e","keywordMetrics":{}}]} )");

  // Volumes decode from numbers or digit strings, negative ones included, and unknown fields are
  // skipped. A null keywordMetrics is absent, while an empty one is present with no volume.
  // Whitespace after the JSON is accepted.
  ASSERT_TRUE(reply) << reply.error().message();
  ASSERT_EQ(reply->results.size(), 5u);
  EXPECT_EQ(reply->results[0].keyword_metrics->avg_monthly_searches, 1200);
  EXPECT_EQ(reply->results[1].keyword_metrics->avg_monthly_searches, 1200);
  EXPECT_EQ(reply->results[1].close_variants, std::vector<std::string>{"bb"});
  EXPECT_EQ(reply->results[2].keyword_metrics->avg_monthly_searches, -3);
  EXPECT_FALSE(reply->results[3].keyword_metrics);
  EXPECT_FALSE(reply->results[4].keyword_metrics->avg_monthly_searches);
  EXPECT_TRUE(read_planner_reply(200, "{}")->results.empty());
}

TEST(PlannerReply, RefusesRepliesThatDoNotDecode) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"results":[{"keywordMetrics":{}}]})", "missing field `text`"},
      {R"({"results":[{"text":"a","keywordMetrics":{"avgMonthlySearches":12.5}}]})",
       "data did not match any variant of untagged enum Num"},
      {R"({"results":[{"text":"a","keywordMetrics":{"avgMonthlySearches":true}}]})",
       "data did not match any variant of untagged enum Num"},
      {R"({"results":[{"text":"a","keywordMetrics":{"avgMonthlySearches":"12x"}}]})",
       "invalid digit found in string"},
      {R"({"results":null})", "invalid type: null, expected a sequence"},
      {R"({"results":[]} [])", "trailing characters"},
  };
  // Each body fails: a missing text, a fractional, boolean or non-numeric volume, a null results
  // list, or a second value after the first. The message always starts with the same prefix and
  // carries the decoder's reason.
  for (const auto& [body, reason] : cases) {
    SCOPED_TRACE(body);
    const auto reply = read_planner_reply(200, body);
    ASSERT_FALSE(reply);
    EXPECT_THAT(reply.error().message(), StartsWith("unexpected response: Google Ads response: "));
    EXPECT_THAT(reply.error().message(), HasSubstr(reason));
  }
}

TEST(GoogleErrorDetail, PicksGooglesMessageWhenThereIsOne) {
  // The message under error is trimmed, and an empty one stays empty rather than falling back to
  // the body. A body without that message, or not JSON, is returned whole but trimmed.
  EXPECT_EQ(google_error_detail(R"({"error":{"message":"  quota  "}})"), "quota");
  EXPECT_EQ(google_error_detail(R"({"error":{"message":""}})"), "");
  EXPECT_EQ(google_error_detail(R"({"error":"plain"})"), R"({"error":"plain"})");
  EXPECT_EQ(google_error_detail(" not json "), "not json");
}

}  // namespace
}  // namespace popularity::google_ads
