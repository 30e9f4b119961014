/*
 * Tests read_p256_private_key against the P-256 key from keys.h. Every accepted text must give
 * back that key's known scalar, and every other text must be refused, under Sec1OrPkcs8 and under
 * Pkcs8.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auth/p256_key.h"
#include "libs/auth/tests/keys.h"

namespace auth {
namespace {

namespace keys = test_keys;

// Puts a CR before each LF, so the same key can be tested with CRLF line endings.
std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(P256PrivateKey, ReadsEachAcceptedFormWithSurroundingTextAndEitherLineEnding) {
  const std::string sec1(keys::kRfcKeySec1Pem);
  const std::string pkcs8(keys::kRfcKeyPkcs8Pem);
  // Each case pairs a text with the forms it is read under. The last two cases hold both blocks,
  // so they show which block each choice of forms takes.
  const struct {
    std::string text;
    P256PemForms forms;
  } kCases[] = {
      {sec1, P256PemForms::Sec1OrPkcs8},
      {pkcs8, P256PemForms::Sec1OrPkcs8},
      {pkcs8, P256PemForms::Pkcs8},
      {"\n\n  \t" + sec1 + " \t\n\n", P256PemForms::Sec1OrPkcs8},
      {crlf(pkcs8), P256PemForms::Pkcs8},
      {"Key for the team\n\n" + pkcs8 + "\nkept safe\n", P256PemForms::Pkcs8},
      // Both forms: the SEC1 block is the one read, or passed over.
      {pkcs8 + sec1, P256PemForms::Sec1OrPkcs8},
      {sec1 + pkcs8, P256PemForms::Pkcs8},
  };
  for (const auto& c : kCases) {
    const auto key = read_p256_private_key(c.text, c.forms);
    ASSERT_TRUE(key.has_value()) << c.text;
    // Comparing the scalar, not only whether a key came back, shows that the intended block was
    // the one read.
    EXPECT_EQ(keys::hex(key->scalar), keys::kRfcKeyScalarHex) << c.text;
  }
}

TEST(P256PrivateKey, RefusesEverythingButAPlainP256PrivateKeyOfTheAcceptedForms) {
  // Writes each newline as a backslash followed by n, so the key sits on one line and must not be
  // read as PEM.
  auto escaped_line_breaks = [](std::string_view text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
  };
  std::string broken_sec1(keys::kRfcKeySec1Pem);
  // Putting "!!!!" in place of "MHcC" leaves characters outside base64 in the SEC1 body while its
  // labels stay intact.
  broken_sec1.replace(broken_sec1.find("MHcC"), 4, "!!!!");
  std::string rsa_traditional(keys::kRsaPkcs8Pem);
  // Relabels the RSA PKCS#8 key as "RSA PRIVATE KEY". 13 and 11 are the lengths of "BEGIN PRIVATE"
  // and "END PRIVATE".
  rsa_traditional.replace(rsa_traditional.find("BEGIN PRIVATE"), 13, "BEGIN RSA PRIVATE");
  rsa_traditional.replace(rsa_traditional.find("END PRIVATE"), 11, "END RSA PRIVATE");

  const std::vector<std::string> kRefused = {
      "",
      "   \n",
      std::string(keys::kRfcKeyEncryptedPkcs8Pem),
      std::string(keys::kRsaPkcs8Pem),
      rsa_traditional,
      std::string(keys::kRfcKeyPublicPem),
      std::string(keys::kP384Sec1Pem),
      std::string(keys::kP384Pkcs8Pem),
      keys::generate_ec_key("P-384").private_pem,
      escaped_line_breaks(keys::kRfcKeySec1Pem),
      std::string(keys::kScalarIsOrderSec1Pem),
  };
  for (const std::string& text : kRefused) {
    // Pkcs8 accepts less than Sec1OrPkcs8, so each refused text must fail under both choices.
    EXPECT_FALSE(read_p256_private_key(text, P256PemForms::Sec1OrPkcs8)) << text;
    EXPECT_FALSE(read_p256_private_key(text, P256PemForms::Pkcs8)) << text;
  }
  // A SEC1 label rules out the PKCS#8 block beside it.
  EXPECT_FALSE(read_p256_private_key(broken_sec1 + std::string(keys::kRfcKeyPkcs8Pem),
                                     P256PemForms::Sec1OrPkcs8));
  // A valid SEC1 key alone is refused when only PKCS#8 is allowed.
  EXPECT_FALSE(read_p256_private_key(keys::kRfcKeySec1Pem, P256PemForms::Pkcs8));
}

}  // namespace
}  // namespace auth
