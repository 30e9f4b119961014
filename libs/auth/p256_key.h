#pragma once

// A P-256 private key read from the PEM text a user pasted or a key file
// holds. Never encrypted: nothing here asks for a passphrase.
#include <array>
#include <optional>
#include <string_view>

namespace auth {

// The private scalar, 32 bytes big-endian, between 1 and the group order.
struct P256PrivateKey {
  std::array<unsigned char, 32> scalar{};
};

enum class P256PemForms {
  // The first block labelled PRIVATE KEY (PKCS#8); other blocks are passed
  // over.
  Pkcs8,
  // Also EC PRIVATE KEY (SEC1). A SEC1 label anywhere decides the form:
  // PKCS#8 is then not tried, even when the SEC1 block cannot be read.
  Sec1OrPkcs8,
};

// None for anything else: no such block, a block with headers (the legacy
// encrypted form), another algorithm or curve, a scalar out of range. The
// reason is not kept: callers show one fixed text that never quotes a key.
std::optional<P256PrivateKey> read_p256_private_key(std::string_view pem, P256PemForms forms);

}  // namespace auth
