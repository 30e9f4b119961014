/*
 * Tests fetch_play_access_token and PlayClient::create against a FakeGoogle server with a
 * controllable clock. The checks cover the signed assertion posted to the token endpoint, reuse of
 * a granted token until five minutes before it expires, the lifetime used when expires_in is
 * absent or null, the message for each refused or malformed grant while the cached token survives,
 * one exchange shared by concurrent callers, and the host checks create applies to the API base
 * and the token URL.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "console-google/client.h"
#include "libs/auth/tests/keys.h"
#include "libs/console-google/tests/fake_google.h"
#include "netkit/url.h"

namespace console_google {
namespace {

namespace keys = auth::test_keys;
using testing::FakeGoogle;
using testing::grant;

// The token on success, the error message otherwise, so rows compare one string.
std::string token_or_error(const GoogleApiClient& client) {
  const auto token = fetch_play_access_token(client);
  return token ? *token : token.error().message();
}

// The value of `name` in a form body.
std::string form_value(std::string_view body, std::string_view name) {
  // Returns the form-decoded value of the first `name=` found at the start or after an '&', or
  // empty when absent; for "a=1&assertion=x%2Ey" the match is at 3, the value starts at 14, and
  // "x.y" comes back.
  const std::string prefix = std::string(name) + "=";
  std::size_t start = body.starts_with(prefix) ? 0 : body.find("&" + prefix);
  if (start == std::string_view::npos) return {};
  // Skips the '&' itself when the match is not at the start.
  if (start != 0) ++start;
  start += prefix.size();
  // At the last field find returns npos, and substr clamps the oversized length to the end of the
  // body.
  return netkit::form_urldecode(body.substr(start, body.find('&', start) - start));
}

TEST(GoogleToken, ExchangesASignedAssertionAtTheTokenEndpoint) {
  FakeGoogle fake;
  ServiceAccountKey key = fake.key();
  // Padding both fields checks that the header's kid and the claims' iss below come out trimmed.
  key.client_email = "  " + key.client_email + " ";
  key.private_key_id = " " + key.private_key_id + "\t";
  const auto client = PlayClient::create(key, fake.api_config()).value();
  EXPECT_EQ(token_or_error(*client), "token-1");

  const fakes::Request request = fake.server.requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  // The token request itself carries no bearer token.
  EXPECT_EQ(request.header("Authorization"), "");
  EXPECT_TRUE(request.body.starts_with(
      "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Ajwt-bearer&assertion="))
      << request.body;
  const std::string assertion = form_value(request.body, "assertion");
  // A JWT is header.claims.signature, so the two dots split it into its three parts.
  const std::size_t first = assertion.find('.');
  const std::size_t second = assertion.find('.', first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(keys::decode_base64url(assertion.substr(0, first)),
            R"({"typ":"JWT","alg":"RS256","kid":"0a1b2c3d4e5f"})");
  EXPECT_EQ(keys::decode_base64url(assertion.substr(first + 1, second - first - 1)),
            R"({"iss":"uploader@project-1.iam.gserviceaccount.com",)"
            R"("scope":"https://www.googleapis.com/auth/androidpublisher",)"
            R"("aud":")" +
                fake.server.url("/token") + R"(","iat":1727740800,"exp":1727744400})");
  // The signature covers header and claims up to the second dot and must verify with the key's
  // public half.
  EXPECT_TRUE(keys::verify_rs256(fake.rsa.public_pem, assertion.substr(0, second),
                                 keys::decode_base64url(assertion.substr(second + 1))));

  // The reports client asks for read access to Cloud Storage.
  EXPECT_EQ(token_or_error(*fake.reports_client()), "token-1");
  // The reports client has its own token, so its exchange is the second recorded request.
  const std::string reports_assertion = form_value(fake.server.requests().at(1).body, "assertion");
  const std::size_t dot = reports_assertion.find('.');
  EXPECT_NE(keys::decode_base64url(
                reports_assertion.substr(dot + 1, reports_assertion.rfind('.') - dot - 1))
                .find(R"("scope":"https://www.googleapis.com/auth/devstorage.read_only")"),
            std::string::npos);
}

TEST(GoogleToken, ReusesATokenUntilFiveMinutesBeforeItExpires) {
  FakeGoogle fake;
  // Lifetimes of 1000 and 300 seconds, then the fake's default.
  fake.server.on("POST", "/token", {grant("first", 1000), grant("second", 300), grant("third")});
  const auto client = fake.client();
  EXPECT_EQ(token_or_error(*client), "first");
  // After 699 s the 1000 s token has 301 s left, just over the 300 s margin, so it is reused; one
  // more second reaches 300 and forces an exchange.
  fake.clock->advance(std::chrono::seconds(699));  // expires in 301 s
  EXPECT_EQ(token_or_error(*client), "first");
  fake.clock->advance(std::chrono::seconds(1));  // expires in 300 s
  EXPECT_EQ(token_or_error(*client), "second");
  // A lifetime of 300 s or less is never reused.
  EXPECT_EQ(token_or_error(*client), "third");
  EXPECT_EQ(fake.token_requests(), 3u);
  // The default-lifetime token is reused, so the count stays at 3.
  EXPECT_EQ(token_or_error(*client), "third");
  // A cleared cache exchanges again although the token is fresh.
  lock_play_token_cache(*client);
  EXPECT_EQ(token_or_error(*client), "third");
  EXPECT_EQ(fake.token_requests(), 4u);
}

TEST(GoogleToken, WithoutALifetimeATokenServes3300Seconds) {
  FakeGoogle fake;
  fake.server.on(
      "POST", "/token",
      {{200, R"({"access_token":"a","expires_in":null})"}, {200, R"({"access_token":"b"})"}});
  const auto client = fake.client();
  EXPECT_EQ(token_or_error(*client), "a");
  // At 3299 s "a" is still reused; at 3300 s the next call exchanges and gets "b"; the second
  // reply lacks expires_in entirely, so null and absent share this lifetime.
  fake.clock->advance(std::chrono::seconds(3299));
  EXPECT_EQ(token_or_error(*client), "a");
  fake.clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(token_or_error(*client), "b");
}

TEST(GoogleToken, ReportsEachRefusalAndKeepsTheCachedToken) {
  const struct {
    fakes::Reply reply;
    std::string_view error;
  } kCases[] = {
      {{400, R"({"error":"invalid_grant","error_description":"Invalid JWT Signature."})"},
       "Google sign-in failed: Invalid JWT Signature."},
      {{400, R"({"error":"invalid_grant"})"}, "Google sign-in failed: invalid_grant"},
      {{400, R"({"error":"invalid_grant","error_description":""})"},
       "Google sign-in failed: HTTP 400"},
      {{503, "<html>down</html>"}, "Google sign-in failed: HTTP 503"},
      {{502}, "Google sign-in failed: HTTP 502"},
      {{200, R"({"token_type":"Bearer"})"},
       "unexpected Google Play response: token response without access_token"},
      {{200, R"({"access_token":"t","expires_in":3599.5})"},
       "unexpected Google Play response: token response without access_token"},
      {{200, R"({"access_token":"t","expires_in":"3599"})"},
       "unexpected Google Play response: token response without access_token"},
      {{200, "OK"}, "unexpected Google Play response: token response without access_token"},
      {{302, "", {{"Location", "/elsewhere"}}}, "Google sign-in failed: HTTP 302"},
  };
  for (const auto& c : kCases) {
    FakeGoogle fake;
    fake.server.on("POST", "/token", {grant("kept", 1000), c.reply});
    const auto client = fake.client();
    EXPECT_EQ(token_or_error(*client), "kept");
    // With 200 of its 1000 s left the kept token is inside the 300 s margin, so this call must
    // exchange and meets the row's reply.
    fake.clock->advance(std::chrono::seconds(800));
    EXPECT_EQ(token_or_error(*client), c.error) << c.reply.body;
    // The failure left the earlier token in place: it is reused while fresh.
    fake.clock->advance(std::chrono::seconds(-800));
    EXPECT_EQ(token_or_error(*client), "kept");
    // One grant and one refusal: reuse after the failure caused no third exchange.
    EXPECT_EQ(fake.token_requests(), 2u);
  }
}

TEST(GoogleToken, ConcurrentCallersShareOneExchange) {
  FakeGoogle fake;
  fake.server.on("POST", "/token", {grant("shared"), grant("other")});
  const auto client = fake.client();
  std::vector<std::string> tokens(4);
  {
    // The jthreads join when this block ends, so all four tokens are written before the check.
    std::vector<std::jthread> callers;
    for (std::string& token : tokens) {
      callers.emplace_back([&] { token = token_or_error(*client); });
    }
  }
  EXPECT_EQ(tokens, std::vector<std::string>(4, "shared"));
  // One exchange served all four callers, so the "other" grant is never sent.
  EXPECT_EQ(fake.token_requests(), 1u);
}

TEST(GoogleClient, SendsCredentialsOnlyToGoogleOrThisMachine) {
  FakeGoogle fake;
  const struct {
    std::string base;
    std::string token_url;
    std::string_view outcome;
  } kCases[] = {
      {"https://androidpublisher.googleapis.com/androidpublisher/v3/",
       "https://oauth2.googleapis.com/token", "ok"},
      {"https://AndroidPublisher.googleapis.com/x", "https://oauth2.googleapis.com/token", "ok"},
      {"http://localhost:9/api", "http://127.0.0.1:9/token", "ok"},
      {"http://[::1]:9/", "http://127.0.0.9/token", "ok"},
      {"http://androidpublisher.googleapis.com/", "https://oauth2.googleapis.com/token",
       "refusing to send credentials to host 'androidpublisher.googleapis.com'"},
      {"https://example.com/", "https://oauth2.googleapis.com/token",
       "refusing to send credentials to host 'example.com'"},
      {"https://androidpublisher.googleapis.com/", "https://evil.example/token",
       "refusing to send credentials to host 'evil.example'"},
      {"https://androidpublisher.googleapis.com/", "https://storage.googleapis.com/token",
       "refusing to send credentials to host 'storage.googleapis.com'"},
      {"not a url", "https://oauth2.googleapis.com/token", "invalid input: bad url 'not a url': "},
  };
  for (const auto& c : kCases) {
    const auto client = PlayClient::create(fake.key(), {c.base, c.token_url});
    const std::string outcome = client ? "ok" : client.error().message();
    // starts_with, because the parser's reason after "bad url" is not fixed here.
    EXPECT_TRUE(outcome.starts_with(c.outcome)) << c.base << " " << c.token_url << ": " << outcome;
  }
  // A base path gets its trailing slash.
  EXPECT_EQ(PlayClient::create(fake.key(), {"http://localhost:9/api", "http://localhost:9/t"})
                .value()
                ->base()
                .text,
            "http://localhost:9/api/");
  // A bad key is refused before the addresses are looked at.
  ServiceAccountKey bad = fake.key();
  bad.type = "authorized_user";
  // example.com would be refused as a host, so the InvalidCredentials error shows the key was
  // checked first.
  EXPECT_TRUE(PlayClient::create(bad, {"https://example.com/", "https://example.com/"})
                  .error()
                  .is<GoogleConsoleError::InvalidCredentials>());
}

}  // namespace
}  // namespace console_google
