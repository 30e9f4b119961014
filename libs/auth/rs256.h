#pragma once

// RS256 signatures for JSON Web Tokens: RSASSA-PKCS1-v1_5 over SHA-256 with
// an RSA private key read from PEM text.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "auth/es256.h"

using EVP_PKEY = struct evp_pkey_st;

namespace auth {

// An RSA private key, shared read-only by its copies.
class RsaPrivateKey {
 public:
  const EVP_PKEY* get() const { return key_.get(); }

 private:
  friend std::optional<RsaPrivateKey> read_rsa_private_key(std::string_view pem);
  explicit RsaPrivateKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
  std::shared_ptr<EVP_PKEY> key_;
};

// The first private-key block of `pem`, as PKCS#1 ("RSA PRIVATE KEY") or
// PKCS#8 ("PRIVATE KEY") holding an RSA key. None for anything else: an
// encrypted key (nothing here asks for a passphrase), another algorithm, a
// public key, a damaged block. The reason is not kept: callers show one
// fixed text that never quotes a key.
std::optional<RsaPrivateKey> read_rsa_private_key(std::string_view pem);

// Fails only when the crypto library does.
std::expected<std::string, SigningError> sign_rs256(const RsaPrivateKey& key,
                                                    std::string_view message);

}  // namespace auth
