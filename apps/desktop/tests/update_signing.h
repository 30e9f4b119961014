/*
 * Makes a fresh Ed25519 key for each UpdateSigningKey through OpenSSL and renders it in two base64
 * layers. The inner line is "Ed", the key id and the raw key or signature bytes. The outer
 * encoding wraps the whole text with its comment lines. signature_base64 signs the package, then
 * signs that signature together with the trusted comment.
 */
#pragma once

// A signing key made for one test, with the public key and signatures in
// the update service's format (minisign, base64).
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace desktop_tests {

inline std::string base64(std::string_view bytes) {
  // This leaves room for four characters per started group of three bytes, plus the NUL that
  // EVP_EncodeBlock writes. Eight bytes give 4 * 3 + 1 = 13, and the resize keeps the 12 written.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

class UpdateSigningKey {
 public:
  explicit UpdateSigningKey(std::string_view key_id = "KEYID-01") : key_id_(key_id) {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* made = nullptr;
    EVP_PKEY_keygen_init(ctx.get());
    EVP_PKEY_keygen(ctx.get(), &made);
    key_.reset(made);
  }

  std::string public_key_base64() const {
    std::array<unsigned char, 32> raw{};
    std::size_t length = raw.size();
    // An Ed25519 public key is 32 raw bytes.
    EVP_PKEY_get_raw_public_key(key_.get(), raw.data(), &length);
    const std::string line =
        base64("Ed" + key_id_ + std::string(reinterpret_cast<const char*>(raw.data()), length));
    return base64("untrusted comment: test key\n" + line + "\n");
  }

  // The trusted comment names the package's version, as the vendor's
  // signing does; `version` empty leaves it out.
  std::string signature_base64(std::string_view package, std::string_view version = "0.2.0") const {
    const std::string sig = sign(package);
    std::string trusted = "timestamp:1\tfile:vantorium";
    if (!version.empty()) trusted += "\tversion:" + std::string(version);
    // The last line signs the signature and the trusted comment together, so any change to the
    // version text no longer matches it.
    return base64("untrusted comment: signature\n" + base64("Ed" + key_id_ + sig) +
                  "\ntrusted comment: " + trusted + "\n" + base64(sign(sig + trusted)) + "\n");
  }

 private:
  std::string sign(std::string_view message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 signs the whole message in one pass, so no digest is named and a single
    // EVP_DigestSign call is made.
    EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get());
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(message.data()), message.size());
    return signature;
  }

  std::string key_id_;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, &EVP_PKEY_free};
};

}  // namespace desktop_tests
