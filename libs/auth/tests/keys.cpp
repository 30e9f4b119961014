#include "libs/auth/tests/keys.h"

#include <memory>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace auth::test_keys {

const std::string_view kRfcKeySec1Pem = R"(-----BEGIN EC PRIVATE KEY-----
MHcCAQEEIMmvqdhFunUWa1whV2ex1pNOUMPbNuibEnuKYisSD2choAoGCCqGSM49
AwEHoUQDQgAEYP7UuiVanTHJYet0xjVtaMBJuJI7Yfps5mliLmDyn7Z5A/4QCLi8
maQa6elWKLxk8vGyDC1+n1F3o8KU1EYimQ==
-----END EC PRIVATE KEY-----
)";

const std::string_view kRfcKeyPkcs8Pem = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgya+p2EW6dRZrXCFX
Z7HWk05Qw9s26JsSe4piKxIPZyGhRANCAARg/tS6JVqdMclh63TGNW1owEm4kjth
+mzmaWIuYPKftnkD/hAIuLyZpBrp6VYovGTy8bIMLX6fUXejwpTURiKZ
-----END PRIVATE KEY-----
)";

const std::string_view kRfcKeyPublicPem = R"(-----BEGIN PUBLIC KEY-----
MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEYP7UuiVanTHJYet0xjVtaMBJuJI7
Yfps5mliLmDyn7Z5A/4QCLi8maQa6elWKLxk8vGyDC1+n1F3o8KU1EYimQ==
-----END PUBLIC KEY-----
)";

const std::string_view kRfcKeyEncryptedPkcs8Pem = R"(-----BEGIN ENCRYPTED PRIVATE KEY-----
MIHsMFcGCSqGSIb3DQEFDTBKMCkGCSqGSIb3DQEFDDAcBAgB9ZMYWZ98xgICCAAw
DAYIKoZIhvcNAgkFADAdBglghkgBZQMEAQIEEKZBCeHX4Fhdc9AEIa3PzAoEgZCZ
7kZ65kN320aQXvPNb/RUjB2O/EH6JroweZ+0FYVWmeAQf0qJLDt/6Uo4KN2TtTWc
NdljkMJky4Y2fc4BjgGQWDU/OTuWND+Pbi00tZoOBkosctW241HXc3/l/bCsgdLG
w1SYGdj30jMwdfDCF//mvgFUOmovJXx7hOgMM0mO0iEFG9M+pdmomlt2ef3GYf8=
-----END ENCRYPTED PRIVATE KEY-----
)";

const std::string_view kP384Sec1Pem = R"(-----BEGIN EC PRIVATE KEY-----
MIGkAgEBBDBhEScRbS15ahFR4hYcdnHo+ZmXwv+YXeSELEK9dsMJgML9zvw41y7e
VmN0UcyYDgugBwYFK4EEACKhZANiAAT4N+8zaJOm+S54NxekmgMyS3QTfi3Ovdzg
ZebHEr2NobkkkGSZc3UCpyAJxIfk2KAxM517rcXZHf3j2zF9rQfh3pNS/0jp3wSZ
5HSliVhkMv0jWH53+lfj6Z70Ns0+BmE=
-----END EC PRIVATE KEY-----
)";

const std::string_view kP384Pkcs8Pem = R"(-----BEGIN PRIVATE KEY-----
MIG2AgEAMBAGByqGSM49AgEGBSuBBAAiBIGeMIGbAgEBBDBhEScRbS15ahFR4hYc
dnHo+ZmXwv+YXeSELEK9dsMJgML9zvw41y7eVmN0UcyYDguhZANiAAT4N+8zaJOm
+S54NxekmgMyS3QTfi3OvdzgZebHEr2NobkkkGSZc3UCpyAJxIfk2KAxM517rcXZ
Hf3j2zF9rQfh3pNS/0jp3wSZ5HSliVhkMv0jWH53+lfj6Z70Ns0+BmE=
-----END PRIVATE KEY-----
)";

const std::string_view kRsaPkcs8Pem = R"(-----BEGIN PRIVATE KEY-----
MIIBUwIBADANBgkqhkiG9w0BAQEFAASCAT0wggE5AgEAAkEAwE+qPOn4GZKMn18E
Pp+ToCREXZJWB4sQXPkXKEOQbY/GTxJ5SgHSeBEHWzhS+6+2HLQ8fyXLCUbsJhuZ
A+sphQIDAQABAkAWxtiw0j0yOisxjP1htWC0rNb0BiruRcgwWsglWqs2boYtthof
NQKGL11UdiBlLISSWgkbYzgO1UM/o5LHJf1ZAiEA7ZayQz3h9bQ7nXXTF4+qz5lP
WdcEt2aLkAw3upwBzK8CIQDPNsAgPJHJy1tmNTpUDIqdVRGG2yxf4u+Ih7C78yIC
CwIgfzbIXm69FYWawhX7oEsBx8SsE0upL9ZNdiTEljvATusCIBkPcBD2AlO7amRk
D5fWpHT+ss3yd91o3rtOXct9TiGdAiByI3q121Y7E2z7gbAiPFirvMMAg9N0Tc52
hotIfAOhdQ==
-----END PRIVATE KEY-----
)";

const std::string_view kScalarIsOrderSec1Pem = R"(-----BEGIN EC PRIVATE KEY-----
MDECAQEEIP////8AAAAA//////////+85vqtpxeehPO5ysL8YyVRoAoGCCqGSM49AwEH
-----END EC PRIVATE KEY-----
)";

namespace {

std::string pem_of(EVP_PKEY* key, bool private_part) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  if (private_part) {
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  } else {
    PEM_write_bio_PUBKEY(bio.get(), key);
  }
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace

GeneratedKey generate_ec_key(const char* curve) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen(curve), &EVP_PKEY_free);
  if (!key) return {};
  return {pem_of(key.get(), true), pem_of(key.get(), false)};
}

GeneratedKey generate_rsa_key(bool pkcs1) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), &EVP_PKEY_free);
  if (!key) return {};
  GeneratedKey out{pem_of(key.get(), true), pem_of(key.get(), false)};
  if (pkcs1) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    std::unique_ptr<OSSL_ENCODER_CTX, decltype(&OSSL_ENCODER_CTX_free)> encoder(
        OSSL_ENCODER_CTX_new_for_pkey(key.get(), EVP_PKEY_KEYPAIR, "PEM", "type-specific", nullptr),
        &OSSL_ENCODER_CTX_free);
    if (!encoder || OSSL_ENCODER_to_bio(encoder.get(), bio.get()) != 1) return {};
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    out.private_pem.assign(data, static_cast<std::size_t>(length));
  }
  return out;
}

std::string hex(std::span<const unsigned char> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string decode_base64url(std::string_view text) {
  std::string standard(text);
  for (char& c : standard) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (standard.size() % 4 != 0) standard += '=';
  std::string out(standard.size(), '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(standard.data()),
                                     static_cast<int>(standard.size()));
  if (length < 0) return {};
  out.resize(static_cast<std::size_t>(length) - (standard.size() - text.size()));
  return out;
}

bool verify_es256(std::string_view public_pem, std::string_view message,
                  std::string_view signature) {
  if (signature.size() != 64) return false;
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(public_pem.data(), static_cast<int>(public_pem.size())), &BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  if (!key) return false;
  // OpenSSL verifies the DER form of the signature.
  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(ECDSA_SIG_new(), &ECDSA_SIG_free);
  const auto* raw = reinterpret_cast<const unsigned char*>(signature.data());
  ECDSA_SIG_set0(sig.get(), BN_bin2bn(raw, 32, nullptr), BN_bin2bn(raw + 32, 32, nullptr));
  unsigned char* der = nullptr;
  const int der_length = i2d_ECDSA_SIG(sig.get(), &der);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  const bool ok =
      der_length > 0 &&
      EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
      EVP_DigestVerify(md.get(), der, static_cast<std::size_t>(der_length),
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  OPENSSL_free(der);
  return ok;
}

bool verify_rs256(std::string_view public_pem, std::string_view message,
                  std::string_view signature) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(public_pem.data(), static_cast<int>(public_pem.size())), &BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  return EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
         EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

}  // namespace auth::test_keys
