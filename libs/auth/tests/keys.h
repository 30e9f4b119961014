#pragma once

// Keys for the tests of every client that signs: the P-256 key of RFC
// 6979's test vectors (A.2.5) in its SEC1 and PKCS#8 forms, keys that must
// be refused, RSA keys made at run time, and independent ES256 and RS256
// checks through OpenSSL.
#include <span>
#include <string>
#include <string_view>

namespace auth::test_keys {

// The RFC 6979 P-256 private key x = C9AFA9D8...120F6721.
inline constexpr std::string_view kRfcKeyScalarHex =
    "c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721";
extern const std::string_view kRfcKeySec1Pem;
extern const std::string_view kRfcKeyPkcs8Pem;
extern const std::string_view kRfcKeyPublicPem;
extern const std::string_view kRfcKeyEncryptedPkcs8Pem;  // passphrase "secret"
extern const std::string_view kP384Sec1Pem;
extern const std::string_view kP384Pkcs8Pem;
extern const std::string_view kRsaPkcs8Pem;
// A SEC1 key whose scalar is the group order itself.
extern const std::string_view kScalarIsOrderSec1Pem;

// A key pair made now, as PEM: the private key in PKCS#8 ("PRIVATE KEY"),
// the public key in SubjectPublicKeyInfo ("PUBLIC KEY").
struct GeneratedKey {
  std::string private_pem;
  std::string public_pem;
};
// `curve` as OpenSSL names it: "P-256", "P-384".
GeneratedKey generate_ec_key(const char* curve = "P-256");
// An RSA key pair made now; the private key in PKCS#8, or in PKCS#1 ("RSA
// PRIVATE KEY") when asked.
GeneratedKey generate_rsa_key(bool pkcs1 = false);

std::string hex(std::span<const unsigned char> bytes);
std::string decode_base64url(std::string_view text);

// Whether `signature` (r then s, 64 bytes) is a valid ES256 signature of
// `message` by the key of `public_pem`.
bool verify_es256(std::string_view public_pem, std::string_view message,
                  std::string_view signature);
// Whether `signature` is a valid RS256 signature of `message` by the key of
// `public_pem`.
bool verify_rs256(std::string_view public_pem, std::string_view message,
                  std::string_view signature);

}  // namespace auth::test_keys
