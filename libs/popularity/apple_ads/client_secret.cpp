/*
 * Signs the client secret for Apple's token endpoint: an ES256 JSON Web Token whose header names
 * the key id. Its claims give the Apple ID audience, the team as issuer, the client as subject,
 * and issue and expiry times in whole seconds. The lifetime must be at least one second and at
 * most one second under 180 days.
 */
#include "popularity/apple_ads/client_secret.h"

#include <nlohmann/json.hpp>

#include "auth/jwt.h"

namespace popularity::apple_ads {
namespace {

constexpr std::chrono::seconds kLongestClientSecretLifetime{180 * 24 * 3600 - 1};

// Compact JSON with the members in insertion order.
std::string client_secret_json(const nlohmann::ordered_json& value) {
  // No indentation and no ASCII escaping; invalid UTF-8 is replaced instead of throwing.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::expected<std::string, PopularityError> make_apple_ads_client_secret(
    const ClientSecretClaims& claims, const auth::P256PrivateKey& key, quor_core::TimePoint now) {
  const std::int64_t issued_at =
      std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
  if (claims.lifetime < std::chrono::seconds(1) || claims.lifetime > kLongestClientSecretLifetime) {
    return std::unexpected(PopularityError::InvalidInput{
        "client secret lifetime must be between 1 second and 180 days"});
  }
  nlohmann::ordered_json header;
  header["alg"] = "ES256";
  header["kid"] = claims.key_id;
  nlohmann::ordered_json body;
  body["aud"] = kAppleIdAudience;
  body["exp"] = issued_at + claims.lifetime.count();
  body["iat"] = issued_at;
  body["iss"] = claims.team_id;
  body["sub"] = claims.client_id;

  auto token = auth::sign_es256_jwt(client_secret_json(header), client_secret_json(body), key);
  if (!token) return std::unexpected(unreadable_key_error());
  return *std::move(token);
}

}  // namespace popularity::apple_ads
