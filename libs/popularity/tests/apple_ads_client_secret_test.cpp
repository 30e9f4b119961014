#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/popularity/tests/apple_ads_keys.h"
#include "popularity/apple_ads/base64url.h"
#include "popularity/apple_ads/client_secret.h"
#include "popularity/apple_ads/es256.h"
#include "popularity/apple_ads/signing_key.h"
#include "quor-core/time.h"

namespace popularity::apple_ads {
namespace {

using namespace std::chrono_literals;
namespace keys = test_keys;

constexpr std::string_view kUnreadableKeyText =
    "authentication failed: Apple Ads private key is not a valid P-256 PEM (expected EC "
    "PRIVATE KEY or PRIVATE KEY)";

std::span<const unsigned char> text_bytes(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

SigningKey rfc_signing_key() {
  return parse_apple_ads_signing_key(keys::kRfcKeySec1Pem).value();
}

std::vector<std::string> split_token(const std::string& token) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t dot; (dot = token.find('.', start)) != std::string::npos; start = dot + 1)
    parts.push_back(token.substr(start, dot - start));
  parts.push_back(token.substr(start));
  return parts;
}

TEST(Base64Url, UsesTheUrlAlphabetWithoutPadding) {
  const struct {
    std::string_view input;
    std::string_view encoded;
  } kCases[] = {
      {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "-_-_"}};
  for (const auto& c : kCases) {
    EXPECT_EQ(encode_base64url(text_bytes(c.input)), c.encoded) << c.input;
  }
}

// RFC 6979, A.2.5: P-256 with SHA-256.
TEST(Es256, MatchesTheDeterministicNonceVectors) {
  const struct {
    std::string_view message;
    std::string_view r;
    std::string_view s;
  } kVectors[] = {
      {"sample", "efd48b2aacb6a8fd1140dd9cd45e81d69d2c877b56aaf991c34d0ea84eaf3716",
       "f7cb1c942d657c41d436c7a1b6e29f65f3e900dbb9aff4064dc4ab2f843acda8"},
      {"test", "f1abb023518351cd71d881567b1ea663ed3efcf6c5132b354f28d3b0b7d38367",
       "019f4113742a2b14bd25926b49c649155f267e60d3814b4c0cc84250e46f0083"},
  };
  for (const auto& v : kVectors) {
    const Es256Signature signature = sign_es256(rfc_signing_key(), v.message).value();
    EXPECT_EQ(keys::hex(std::span(signature).first(32)), v.r) << v.message;
    EXPECT_EQ(keys::hex(std::span(signature).last(32)), v.s) << v.message;
  }
}

TEST(AppleAdsSigningKey, ReadsBothFormsWithSurroundingWhiteSpaceAndEitherLineEnding) {
  auto crlf = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  };
  const std::vector<std::string> kTexts = {
      std::string(keys::kRfcKeySec1Pem),
      std::string(keys::kRfcKeyPkcs8Pem),
      "\n\n  \t" + std::string(keys::kRfcKeySec1Pem) + " \t\n\n",
      crlf(keys::kRfcKeyPkcs8Pem),
      "Apple Ads key for the team\n" + std::string(keys::kRfcKeySec1Pem),
      // Both forms: the SEC1 block is the one read.
      std::string(keys::kRfcKeyPkcs8Pem) + std::string(keys::kRfcKeySec1Pem),
  };
  for (const std::string& text : kTexts) {
    const auto key = parse_apple_ads_signing_key(text);
    ASSERT_TRUE(key.has_value()) << text;
    EXPECT_EQ(keys::hex(key->scalar), keys::kRfcKeyScalarHex) << text;
  }
}

TEST(AppleAdsSigningKey, RefusesEverythingButAPlainP256PrivateKeyWithOneText) {
  auto escaped_line_breaks = [](std::string_view text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
  };
  std::string broken_sec1(keys::kRfcKeySec1Pem);
  broken_sec1.replace(broken_sec1.find("MHcC"), 4, "!!!!");
  std::string rsa_traditional(keys::kRsaPkcs8Pem);
  rsa_traditional.replace(rsa_traditional.find("BEGIN PRIVATE"), 13, "BEGIN RSA PRIVATE");
  rsa_traditional.replace(rsa_traditional.find("END PRIVATE"), 11, "END RSA PRIVATE");

  const std::vector<std::string> kTexts = {
      "",
      "   \n",
      std::string(keys::kRfcKeyEncryptedPkcs8Pem),
      std::string(keys::kRsaPkcs8Pem),
      rsa_traditional,
      std::string(keys::kRfcKeyPublicPem),
      std::string(keys::kP384Sec1Pem),
      std::string(keys::kP384Pkcs8Pem),
      escaped_line_breaks(keys::kRfcKeySec1Pem),
      std::string(keys::kScalarIsOrderSec1Pem),
      // A SEC1 label rules out the PKCS#8 block beside it.
      broken_sec1 + std::string(keys::kRfcKeyPkcs8Pem),
  };
  for (const std::string& text : kTexts) {
    const auto key = parse_apple_ads_signing_key(text);
    ASSERT_FALSE(key.has_value()) << text;
    EXPECT_TRUE(key.error().is<PopularityError::AuthFailed>());
    EXPECT_EQ(key.error().message(), kUnreadableKeyText) << text;
  }
}

TEST(AppleAdsClientSecret, WritesTheHeaderAndClaimsAndSignsThemWithTheUsersKey) {
  const quor_core::TimePoint now = quor_core::from_unix_millis(1'700'000'000'750);
  const ClientSecretClaims claims{"SEARCHADS.client-1", "TEAM-1", "KEY\"1", 86400s};
  const std::string token = make_apple_ads_client_secret(claims, rfc_signing_key(), now).value();

  const std::vector<std::string> parts = split_token(token);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(keys::decode_base64url(parts[0]), R"({"alg":"ES256","kid":"KEY\"1"})");
  EXPECT_EQ(keys::decode_base64url(parts[1]),
            R"({"aud":"https://appleid.apple.com","exp":1700086400,"iat":1700000000,)"
            R"("iss":"TEAM-1","sub":"SEARCHADS.client-1"})");
  EXPECT_EQ(parts[2].size(), 86u);
  EXPECT_TRUE(keys::verify_es256(keys::kRfcKeyPublicPem, parts[0] + "." + parts[1],
                                 keys::decode_base64url(parts[2])));

  // Deterministic: the same second and either form of the key give the same
  // token.
  const SigningKey pkcs8 = parse_apple_ads_signing_key(keys::kRfcKeyPkcs8Pem).value();
  EXPECT_EQ(make_apple_ads_client_secret(claims, pkcs8, now - 700ms).value(), token);
}

TEST(AppleAdsClientSecret, RefusesALifetimeOutsideOneSecondTo180Days) {
  const struct {
    std::chrono::seconds lifetime;
    bool accepted;
  } kCases[] = {{0s, false}, {1s, true}, {15'551'999s, true}, {15'552'000s, false}};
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
