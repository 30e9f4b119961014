/*
 * Tests RSA key reading and RS256 JWT signing. Keys made at run time must be read in both the
 * PKCS#8 and PKCS#1 forms, while public, encrypted, EC, truncated and empty texts are refused. The
 * signed token is split at its dots, and each part is decoded and checked; the signature is
 * checked with the OpenSSL verifier from keys.h, which does not go through the code under test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "auth/jwt.h"
#include "auth/rs256.h"
#include "libs/auth/tests/keys.h"

namespace auth {
namespace {

namespace keys = test_keys;

// `pem` (a PKCS#8 key) encrypted with the passphrase "secret".
std::string encrypted(std::string_view pem) {
  // A read-only memory BIO over the PEM text. The size is cast to int, as BIO_new_mem_buf takes
  // it.
  std::unique_ptr<BIO, decltype(&BIO_free)> in(
      BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  // No passphrase callback is given, so only an unencrypted key reads here.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
  char passphrase[] = "secret";
  // Encrypts with AES-256-CBC under the passphrase "secret". The 6 is its length without the
  // terminating NUL.
  PEM_write_bio_PKCS8PrivateKey(out.get(), key.get(), EVP_aes_256_cbc(), passphrase, 6, nullptr,
                                nullptr);
  char* data = nullptr;
  // BIO_get_mem_data points data at the BIO's own buffer, so the string copies it out before the
  // BIO is freed.
  const long length = BIO_get_mem_data(out.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

TEST(RsaPrivateKey, ReadsBothRsaFormsAndRefusesEverythingElse) {
  const keys::GeneratedKey pkcs8 = keys::generate_rsa_key();
  const keys::GeneratedKey pkcs1 = keys::generate_rsa_key(true);
  // Confirms the second key really carries the PKCS#1 label, so that case does test the second
  // form.
  ASSERT_NE(pkcs1.private_pem.find("BEGIN RSA PRIVATE KEY"), std::string::npos);
  const struct {
    std::string pem;
    bool read;
  } kCases[] = {
      {pkcs8.private_pem, true},
      {pkcs1.private_pem, true},
      {std::string(keys::kRsaPkcs8Pem), true},
      {pkcs8.public_pem, false},
      {encrypted(pkcs8.private_pem), false},
      {std::string(keys::kRfcKeyPkcs8Pem), false},
      {std::string(keys::kRfcKeySec1Pem), false},
      {pkcs8.private_pem.substr(0, pkcs8.private_pem.size() / 2), false},
      {"", false},
  };
  for (const auto& c : kCases) {
    // Only whether a key came back is compared. The case's text is printed on failure to show
    // which input went wrong.
    EXPECT_EQ(read_rsa_private_key(c.pem).has_value(), c.read) << c.pem;
  }
}

TEST(Rs256Jwt, SignsTheTwoTextsAsGivenAndVerifiesWithThePublicKey) {
  const keys::GeneratedKey generated = keys::generate_rsa_key();
  const RsaPrivateKey key = read_rsa_private_key(generated.private_pem).value();
  const std::string header = R"({"typ":"JWT","alg":"RS256"})";
  // Members written in non-alphabetical order, plus a non-ASCII character, show that the claims
  // text is signed exactly as given and not rewritten.
  const std::string claims = R"({"z":1,"a":"é"})";
  const std::string token = sign_rs256_jwt(header, claims, key).value();

  const std::size_t first = token.find('.');
  const std::size_t second = token.find('.', first + 1);
  // A JWT has three base64url parts split by two dots. second is npos if the token has fewer.
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(keys::decode_base64url(token.substr(0, first)), header);
  EXPECT_EQ(keys::decode_base64url(token.substr(first + 1, second - first - 1)), claims);
  const std::string signature = keys::decode_base64url(token.substr(second + 1));
  // An RS256 signature is as long as the modulus: 2048 bits is 256 bytes.
  EXPECT_EQ(signature.size(), 256u);  // a 2048-bit modulus
  // The signing input is the header and claims parts with the dot between them, that is, the token
  // up to the second dot.
  EXPECT_TRUE(keys::verify_rs256(generated.public_pem, token.substr(0, second), signature));
  // Dropping the last character of the signing input must make the check fail, which shows the
  // verifier really compares the message.
  EXPECT_FALSE(keys::verify_rs256(generated.public_pem, token.substr(0, second - 1), signature));
}

}  // namespace
}  // namespace auth
