#pragma once

// The client secret of Apple's OAuth client-credentials grant: a JSON Web
// Token the API user's own key signs with ES256, naming the user's team
// (issuer) and client (subject).
#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "popularity/apple_ads/signing_key.h"
#include "popularity/error.h"
#include "quor-core/clock.h"

namespace popularity::apple_ads {

// The audience of the token: the origin of Apple's account service.
inline constexpr std::string_view kAppleIdAudience = "https://appleid.apple.com";

struct ClientSecretClaims {
  std::string_view client_id;
  std::string_view team_id;
  std::string_view key_id;
  std::chrono::seconds lifetime;  // 1 s up to one second short of 180 days
};

// header.claims.signature, each base64url; issued at `now` (whole seconds).
// Fails with InvalidInput when the lifetime is out of range.
std::expected<std::string, PopularityError> make_apple_ads_client_secret(
    const ClientSecretClaims& claims, const auth::P256PrivateKey& key, quor_core::TimePoint now);

}  // namespace popularity::apple_ads
