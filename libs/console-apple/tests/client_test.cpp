#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "console-apple/client.h"
#include "console-apple/secret.h"
#include "libs/console-apple/tests/fake_asc.h"

namespace console_apple {
namespace {

using namespace std::chrono_literals;
using testing::FakeAsc;
namespace keys = auth::test_keys;

constexpr std::string_view kIssuerText =
    "invalid App Store Connect credentials: issuer ID must be a UUID like "
    "57246542-96fe-1a63-e053-0824d011072a";
constexpr std::string_view kKeyIdText =
    "invalid App Store Connect credentials: key ID must be 10 letters/digits (from the "
    "AuthKey_<KEYID>.p8 file name)";
constexpr std::string_view kKeyText =
    "invalid App Store Connect credentials: private key is not a valid App Store Connect .p8 "
    "(PKCS#8 EC P-256) key";

std::string build_error(const AppleSecret& secret, AscConfig config = {}) {
  const auto client = AscClient::create(secret, std::move(config));
  return client ? "" : client.error().message();
}

TEST(AscCredentials, AreNormalisedThenCheckedIssuerFirst) {
  FakeAsc fake;
  const std::string pem = fake.key.private_pem;
  const std::string key_id(testing::kKeyId);
  const std::string issuer(testing::kIssuerId);
  const struct {
    AppleSecret secret;
    std::string_view error;  // empty: accepted
  } kCases[] = {
      {{"  57246542-96FE-1A63-E053-0824D011072A \n", " abcde12345 ", "\n" + pem + "\n"}, ""},
      {{"{" + issuer + "}", key_id, pem}, kIssuerText},
      {{"urn:" + issuer, key_id, pem}, kIssuerText},
      {{"5724654296fe1a63e0530824d011072a", key_id, pem}, kIssuerText},
      {{"57246542-96fe-1a63-e053-0824d011072", key_id, pem}, kIssuerText},
      {{"57246542-96fe-1a63-e053-0824d011072g", key_id, pem}, kIssuerText},
      {{"57246542-96fe-1a63-e053-0824d011072a-", key_id, pem}, kIssuerText},
      {{"not a uuid", "bad", "no key"}, kIssuerText},
      {{issuer, "ABCDE1234", pem}, kKeyIdText},
      {{issuer, "ABCDE123456", pem}, kKeyIdText},
      {{issuer, "ABCDE-1234", pem}, kKeyIdText},
      {{issuer, key_id, "banner\n\n" + pem + "\n-- kept in the vault --\n"}, ""},
      {{issuer, key_id, ""}, kKeyText},
      {{issuer, key_id, std::string(keys::kRfcKeySec1Pem)}, kKeyText},
      {{issuer, key_id, std::string(keys::kRsaPkcs8Pem)}, kKeyText},
      {{issuer, key_id, keys::generate_ec_key("P-384").private_pem}, kKeyText},
      {{issuer, key_id, fake.key.public_pem}, kKeyText},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(build_error(c.secret, {.base_url = fake.server.url("/")}), c.error)
        << c.secret.issuer_id << " / " << c.secret.key_id;
  }
  // The checks themselves trim nothing.
  AppleSecret padded = fake.secret();
  padded.issuer_id = " " + padded.issuer_id;
  EXPECT_EQ(validate_apple_secret(padded).error().message(), kIssuerText);
}

TEST(AscCredentials, NeverQuoteTheKeyText) {
  const AppleSecret secret{std::string(testing::kIssuerId), std::string(testing::kKeyId),
                           "-----BEGIN PRIVATE KEY-----\nc2VjcmV0\n-----END PRIVATE KEY-----\n"};
  EXPECT_EQ(build_error(secret), kKeyText);
}

TEST(AscBaseUrl, TakesApplesHostOverHttpsAndLoopbackAddressesOnly) {
  FakeAsc fake;
  const struct {
    std::string base;
    std::string result;  // the base URL, or the error text
  } kCases[] = {
      {"https://api.appstoreconnect.apple.com/", "https://api.appstoreconnect.apple.com/"},
      {"https://API.AppStoreConnect.Apple.com", "https://API.AppStoreConnect.Apple.com/"},
      {"http://localhost:8080", "http://localhost:8080/"},
      {"http://127.0.0.2/asc", "http://127.0.0.2/asc/"},
      {"http://[::1]:9/v/", "http://[::1]:9/v/"},
      {"http://user:pw@127.0.0.1:9/x?y#z", "http://127.0.0.1:9/x/"},
      {"http://api.appstoreconnect.apple.com/",
       "refusing to send credentials to host 'api.appstoreconnect.apple.com'"},
      {"https://asc.example.com/", "refusing to send credentials to host 'asc.example.com'"},
      {"https://api.appstoreconnect.apple.com.evil/",
       "refusing to send credentials to host 'api.appstoreconnect.apple.com.evil'"},
  };
  for (const auto& c : kCases) {
    const auto client = AscClient::create(fake.secret(), {.base_url = c.base});
    EXPECT_EQ(client ? (*client)->base_url() : client.error().message(), c.result) << c.base;
  }
  const auto relative = AscClient::create(fake.secret(), {.base_url = "/v1/"});
  ASSERT_FALSE(relative);
  EXPECT_TRUE(relative.error().message().starts_with("invalid input: bad base url: "))
      << relative.error().message();
  // The secret is checked before the base.
  AppleSecret bad = fake.secret();
  bad.key_id = "x";
  EXPECT_EQ(build_error(bad, {.base_url = "https://asc.example.com/"}), kKeyIdText);
}

// The JSON of a token's part, decoded.
nlohmann::ordered_json token_part(const std::string& token, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = token.find('.', start) + 1;
  const std::size_t end = token.find('.', start);
  return nlohmann::ordered_json::parse(keys::decode_base64url(token.substr(start, end - start)));
}

TEST(AscToken, IsAnEs256TokenForTheApiWithItsFixedMembersInOrder) {
  FakeAsc fake;
  const std::string token = mint_asc_token(*fake.client()).value();
  EXPECT_EQ(token_part(token, 0).dump(), R"({"typ":"JWT","alg":"ES256","kid":"ABCDE12345"})");
  EXPECT_EQ(token_part(token, 1).dump(),
            R"({"iss":"57246542-96fe-1a63-e053-0824d011072a","iat":1727740800,)"
            R"("exp":1727741700,"aud":"appstoreconnect-v1"})");
  const std::size_t signature = token.rfind('.');
  EXPECT_TRUE(keys::verify_es256(fake.key.public_pem, token.substr(0, signature),
                                 keys::decode_base64url(token.substr(signature + 1))));
}

TEST(AscToken, IsReusedForUnder600SecondsOfTheClockAndSignedAnewOtherwise) {
  struct Step {
    std::chrono::seconds move;  // the clock, before asking
    bool clear = false;
    bool same;  // as the token before
  };
  // Tokens of one second and key are the same text (deterministic
  // signatures), so every new token here has a second of its own.
  const std::vector<Step> steps = {
      {0s, false, true},   {599s, false, true}, {1s, false, false},  // 600 s old
      {-1s, false, false},                                           // minted in the future
      {1s, true, false},   {1s, false, true},
  };
  FakeAsc fake;
  const auto client = fake.client();
  std::string previous = mint_asc_token(*client).value();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    fake.clock->advance(step.move);
    if (step.clear) clear_asc_token(*client);
    const std::string token = mint_asc_token(*client).value();
    EXPECT_EQ(token == previous, step.same) << "step " << i;
    if (!step.same) {
      const auto claims = token_part(token, 1);
      const std::int64_t now = fake.clock->now_millis() / 1000;
      EXPECT_EQ(claims["iat"], now) << "step " << i;
      EXPECT_EQ(claims["exp"], now + 900) << "step " << i;
    }
    previous = token;
  }
}

}  // namespace
}  // namespace console_apple
