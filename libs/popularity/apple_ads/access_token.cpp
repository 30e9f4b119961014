/*
 * Gets the Apple Ads access token. A signing key parsed from the settings' PEM signs a client
 * secret, which is posted as a client-credentials form to the token URL, and the reply becomes a
 * fresh token. access_token routes this through the AccessTokens cache, and clear_token empties it
 * so that the next call requests a new token.
 */
#include "popularity/apple_ads/client.h"
#include "popularity/apple_ads/client_secret.h"
#include "popularity/apple_ads/signing_key.h"
#include "popularity/http/request_decorations.h"
#include "popularity/http/token_response.h"
#include "quor-core/try.h"

namespace popularity::apple_ads {

std::expected<std::string, PopularityError> AppleAdsClient::access_token(
    std::stop_token stop) const {
  // The lambda captures stop by reference, so it may only run during this get call.
  return token_.get([this, &stop] { return request_token(stop); });
}

void AppleAdsClient::clear_token() const {
  token_.clear();
}

std::expected<http::FreshToken, PopularityError> AppleAdsClient::request_token(
    std::stop_token stop) const {
  // Read and signed anew for every request; neither outlives it.
  const auth::P256PrivateKey key = TRY(parse_apple_ads_signing_key(settings_.private_key_pem));
  const std::string secret = TRY(make_apple_ads_client_secret(
      {settings_.client_id, settings_.team_id, settings_.key_id, settings_.client_secret_lifetime},
      key, clock().now()));

  netkit::HttpRequest request(settings_.token_url);
  request.method = netkit::HttpMethod::Post;
  http::set_form_body(request, {{"grant_type", "client_credentials"},
                                {"client_id", settings_.client_id},
                                {"client_secret", secret},
                                {"scope", "searchadsorg"}});
  const http::TextReply reply = TRY(
      http::send_for_text(http_, request, {secret, settings_.private_key_pem}, std::move(stop)));
  return http::fresh_token_from(reply, "Apple rejected the API credentials");
}

}  // namespace popularity::apple_ads
