#include "auth/p256_key.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "quor-core/text/utf8.h"

namespace auth {
namespace {

// The order n of the P-256 group: a scalar must lie in 1..n-1.
constexpr std::array<unsigned char, 32> kP256Order = {
    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xBC, 0xE6, 0xFA, 0xAD, 0xA7, 0x17, 0x9E, 0x84, 0xF3, 0xB9, 0xCA, 0xC2, 0xFC, 0x63, 0x25, 0x51};

struct SecretBytes {
  std::string bytes;
  ~SecretBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// The DER content of the first PEM block labelled exactly `label`. Blocks
// with headers (the legacy "Proc-Type: 4,ENCRYPTED" form) are not taken.
std::optional<SecretBytes> pem_block_content(std::string_view text, std::string_view label) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), &BIO_free);
  if (!bio) return std::nullopt;
  for (;;) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    if (PEM_read_bio(bio.get(), &name, &header, &data, &length) != 1) break;
    std::optional<SecretBytes> found;
    if (label == name && *header == '\0') {
      found.emplace();
      found->bytes.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    }
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_clear_free(data, static_cast<std::size_t>(length));
    if (found) return found;
  }
  ERR_clear_error();  // the end of the text reads as an error
  return std::nullopt;
}

int refuse_passphrase(char*, std::size_t, std::size_t*, const OSSL_PARAM*, void*) {
  return 0;
}

// An EC key from DER of the given structure ("type-specific" is SEC1,
// "PrivateKeyInfo" PKCS#8).
std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> decode_ec_key(const SecretBytes& der,
                                                                  const char* structure) {
  EVP_PKEY* key = nullptr;
  std::unique_ptr<OSSL_DECODER_CTX, decltype(&OSSL_DECODER_CTX_free)> decoder(
      OSSL_DECODER_CTX_new_for_pkey(&key, "DER", structure, "EC", EVP_PKEY_KEYPAIR, nullptr,
                                    nullptr),
      &OSSL_DECODER_CTX_free);
  if (decoder) {
    // Without a callback of ours OpenSSL may fall back to asking on the
    // terminal.
    OSSL_DECODER_CTX_set_passphrase_cb(decoder.get(), &refuse_passphrase, nullptr);
    const auto* data = reinterpret_cast<const unsigned char*>(der.bytes.data());
    std::size_t length = der.bytes.size();
    if (OSSL_DECODER_from_data(decoder.get(), &data, &length) != 1 || length != 0) {
      EVP_PKEY_free(key);
      key = nullptr;
    }
  }
  ERR_clear_error();
  return {key, &EVP_PKEY_free};
}

std::optional<P256PrivateKey> p256_scalar(EVP_PKEY* key) {
  char group[64] = {};
  std::size_t group_length = 0;
  if (EVP_PKEY_get_group_name(key, group, sizeof group, &group_length) != 1 ||
      std::string_view(group, group_length) != "prime256v1") {
    return std::nullopt;
  }
  BIGNUM* d = nullptr;
  if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PRIV_KEY, &d) != 1) return std::nullopt;
  P256PrivateKey out;
  const bool fits = BN_bn2binpad(d, out.scalar.data(), out.scalar.size()) == 32;
  BN_clear_free(d);
  const bool zero = std::ranges::all_of(out.scalar, [](unsigned char b) { return b == 0; });
  if (!fits || zero || !std::ranges::lexicographical_compare(out.scalar, kP256Order)) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<P256PrivateKey> read_p256_private_key(std::string_view pem, P256PemForms forms) {
  const std::string_view text = quor_core::utf8::trim_white_space(pem);
  std::optional<SecretBytes> der;
  const char* structure = nullptr;
  if (forms == P256PemForms::Sec1OrPkcs8 &&
      text.find("BEGIN EC PRIVATE KEY") != std::string_view::npos) {
    der = pem_block_content(text, "EC PRIVATE KEY");
    structure = "type-specific";
  } else if (text.find("BEGIN PRIVATE KEY") != std::string_view::npos) {
    der = pem_block_content(text, "PRIVATE KEY");
    structure = "PrivateKeyInfo";
  }
  if (!der) return std::nullopt;
  const auto key = decode_ec_key(*der, structure);
  if (!key) return std::nullopt;
  return p256_scalar(key.get());
}

}  // namespace auth
