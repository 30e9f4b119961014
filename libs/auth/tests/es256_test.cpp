#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "auth/base64url.h"
#include "auth/es256.h"
#include "auth/jwt.h"
#include "libs/auth/tests/keys.h"

namespace auth {
namespace {

namespace keys = test_keys;

P256PrivateKey rfc_key() {
  return read_p256_private_key(keys::kRfcKeySec1Pem, P256PemForms::Sec1OrPkcs8).value();
}

TEST(Base64Url, UsesTheUrlAlphabetWithoutPadding) {
  const struct {
    std::string_view input;
    std::string_view encoded;
  } kCases[] = {
      {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "-_-_"}};
  for (const auto& c : kCases) {
    EXPECT_EQ(encode_base64url(c.input), c.encoded) << c.input;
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
    const Es256Signature signature = sign_es256(rfc_key(), v.message).value();
    EXPECT_EQ(keys::hex(std::span(signature).first(32)), v.r) << v.message;
    EXPECT_EQ(keys::hex(std::span(signature).last(32)), v.s) << v.message;
  }
}

TEST(Es256Jwt, SignsTheTwoTextsAsGivenAndVerifiesWithThePublicKey) {
  const keys::GeneratedKey generated = keys::generate_ec_key();
  const P256PrivateKey key =
      read_p256_private_key(generated.private_pem, P256PemForms::Pkcs8).value();
  const std::string header = R"({"typ":"JWT","alg":"ES256"})";
  const std::string claims = R"({"z":1,"a":"é"})";
  const std::string token = sign_es256_jwt(header, claims, key).value();

  const std::size_t first = token.find('.');
  const std::size_t second = token.find('.', first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(token.find('.', second + 1), std::string::npos);
  EXPECT_EQ(keys::decode_base64url(token.substr(0, first)), header);
  EXPECT_EQ(keys::decode_base64url(token.substr(first + 1, second - first - 1)), claims);
  EXPECT_EQ(token.size() - second - 1, 86u);  // 64 bytes, unpadded
  EXPECT_TRUE(keys::verify_es256(generated.public_pem, token.substr(0, second),
                                 keys::decode_base64url(token.substr(second + 1))));
  EXPECT_EQ(sign_es256_jwt(header, claims, key).value(), token);  // deterministic
}

}  // namespace
}  // namespace auth
