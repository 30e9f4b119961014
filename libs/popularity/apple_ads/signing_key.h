#pragma once

// The Apple Ads API user's private key, read from the PEM text the user
// pasted: a P-256 key in SEC1 ("EC PRIVATE KEY") or PKCS#8 ("PRIVATE KEY")
// form. Never encrypted: nothing here asks for a passphrase.
#include <array>
#include <expected>
#include <string_view>

#include "popularity/error.h"

namespace popularity::apple_ads {

// The private scalar, 32 bytes big-endian, between 1 and the group order.
struct SigningKey {
  std::array<unsigned char, 32> scalar{};
};

// Fails with AuthFailed and one fixed text whatever the reason, so the
// message never quotes the key.
std::expected<SigningKey, PopularityError> parse_apple_ads_signing_key(std::string_view pem);

// The one error of a key that cannot be read or used.
PopularityError unreadable_key_error();

}  // namespace popularity::apple_ads
