/*
 * Checks reading the user's P-256 signing key in either of two PEM forms, and the ES256 client
 * secret built from it. The tests cover the secret's header and claims, a signature that verifies,
 * the same token for the same second, and the allowed range of lifetimes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/popularity/tests/apple_ads_keys.h"
#include "popularity/apple_ads/client_secret.h"
#include "popularity/apple_ads/signing_key.h"
#include "quor-core/time.h"

namespace popularity::apple_ads {
namespace {

using namespace std::chrono_literals;
namespace keys = test_keys;

constexpr std::string_view kUnreadableKeyText =
    "authentication failed: Apple Ads private key is not a valid P-256 PEM (expected EC "
    "PRIVATE KEY or PRIVATE KEY)";

auth::P256PrivateKey rfc_signing_key() {
  return parse_apple_ads_signing_key(keys::kRfcKeySec1Pem).value();
}

// Splits on every dot: a three-part token yields three pieces, and text with no dot yields one.
std::vector<std::string> split_token(const std::string& token) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t dot; (dot = token.find('.', start)) != std::string::npos; start = dot + 1)
    parts.push_back(token.substr(start, dot - start));
  parts.push_back(token.substr(start));
  return parts;
}

TEST(AppleAdsSigningKey, ReadsEitherFormAndRefusesOthersWithOneText) {
  EXPECT_EQ(keys::hex(parse_apple_ads_signing_key(keys::kRfcKeySec1Pem)->scalar),
            keys::kRfcKeyScalarHex);
  EXPECT_EQ(keys::hex(parse_apple_ads_signing_key(keys::kRfcKeyPkcs8Pem)->scalar),
            keys::kRfcKeyScalarHex);
  // A P-384 key and a public key both fail as AuthFailed with the same wording.
  for (const std::string_view text : {keys::kP384Sec1Pem, keys::kRfcKeyPublicPem}) {
    const auto key = parse_apple_ads_signing_key(text);
    ASSERT_FALSE(key.has_value()) << text;
    EXPECT_TRUE(key.error().is<PopularityError::AuthFailed>());
    EXPECT_EQ(key.error().message(), kUnreadableKeyText) << text;
  }
}

TEST(AppleAdsClientSecret, WritesTheHeaderAndClaimsAndSignsThemWithTheUsersKey) {
  // 1'700'000'000'750 ms gives an iat of 1700000000 with the milliseconds dropped; exp adds the
  // 86400 s lifetime to reach 1700086400.
  const quor_core::TimePoint now = quor_core::from_unix_millis(1'700'000'000'750);
  const ClientSecretClaims claims{"SEARCHADS.client-1", "TEAM-1", "KEY\"1", 86400s};
  const std::string token = make_apple_ads_client_secret(claims, rfc_signing_key(), now).value();

  const std::vector<std::string> parts = split_token(token);
  ASSERT_EQ(parts.size(), 3u);
  // The quote inside the key id is escaped in the header JSON.
  EXPECT_EQ(keys::decode_base64url(parts[0]), R"({"alg":"ES256","kid":"KEY\"1"})");
  EXPECT_EQ(keys::decode_base64url(parts[1]),
            R"({"aud":"https://appleid.apple.com","exp":1700086400,"iat":1700000000,)"
            R"("iss":"TEAM-1","sub":"SEARCHADS.client-1"})");
  // A 64-byte P-256 signature written in unpadded base64url takes 86 characters.
  EXPECT_EQ(parts[2].size(), 86u);
  EXPECT_TRUE(keys::verify_es256(keys::kRfcKeyPublicPem, parts[0] + "." + parts[1],
                                 keys::decode_base64url(parts[2])));

  // Deterministic: the same second and either form of the key give the same
  // token.
  const auth::P256PrivateKey pkcs8 = parse_apple_ads_signing_key(keys::kRfcKeyPkcs8Pem).value();
  // 700 ms earlier is ...750 − 700 = ...050 ms, still within the same second, so iat, exp and
  // therefore the whole token match.
  EXPECT_EQ(make_apple_ads_client_secret(claims, pkcs8, now - 700ms).value(), token);
}

TEST(AppleAdsClientSecret, RefusesALifetimeOutsideOneSecondTo180Days) {
  const struct {
    std::chrono::seconds lifetime;
    bool accepted;
  } kCases[] = {{0s, false}, {1s, true}, {15'551'999s, true}, {15'552'000s, false}};
  // 180 days is 15'552'000 s, and the cases sit on both edges: 0 and 15'552'000 are refused, while
  // 1 and 15'551'999 are accepted.
  for (const auto& c : kCases) {
    const auto token = make_apple_ads_client_secret(
        {"client", "team", "key", c.lifetime}, rfc_signing_key(), quor_core::from_unix_millis(0));
    EXPECT_EQ(token.has_value(), c.accepted) << c.lifetime.count();
    if (!token) {
      EXPECT_EQ(token.error().message(),
                "invalid input: client secret lifetime must be between 1 second and 180 days");
    }
  }
}

}  // namespace
}  // namespace popularity::apple_ads
