#pragma once

// The Apple Ads API user's private key, read from the PEM text the user
// pasted: a P-256 key in SEC1 ("EC PRIVATE KEY") or PKCS#8 ("PRIVATE KEY")
// form.
#include <expected>
#include <string_view>

#include "auth/p256_key.h"
#include "popularity/error.h"

namespace popularity::apple_ads {

// Fails with AuthFailed and one fixed text whatever the reason, so the
// message never quotes the key.
std::expected<auth::P256PrivateKey, PopularityError> parse_apple_ads_signing_key(
    std::string_view pem);

// The one error of a key that cannot be read or used.
PopularityError unreadable_key_error();

}  // namespace popularity::apple_ads
