/*
 * Reads the user's PEM as a P-256 private key in either SEC1 or PKCS#8 form; any failure becomes
 * the single fixed AuthFailed error, so the key text is never quoted.
 */
#include "popularity/apple_ads/signing_key.h"

namespace popularity::apple_ads {

std::expected<auth::P256PrivateKey, PopularityError> parse_apple_ads_signing_key(
    std::string_view pem) {
  if (auto key = auth::read_p256_private_key(pem, auth::P256PemForms::Sec1OrPkcs8)) return *key;
  return std::unexpected(unreadable_key_error());
}

PopularityError unreadable_key_error() {
  return PopularityError::AuthFailed{
      "Apple Ads private key is not a valid P-256 PEM (expected EC PRIVATE KEY or PRIVATE KEY)"};
}

}  // namespace popularity::apple_ads
