/*
 * Builds the Apple Ads popularity provider from stored credentials, refusing bad input before any
 * request is made. The steps run in a fixed order: parse the org id, create paced HTTP on the
 * engine's clock, require the non-blank texts, then parse the signing key. The first failure is
 * the error returned. The trimmed settings, with endpoints replaced from engine config when it has
 * them, go into one client, which is shared by a const provider.
 */
#include "engine/workflows/apple_ads_source.h"

#include <charconv>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/workflows/blank_texts.h"
#include "popularity/apple_ads/provider.h"
#include "popularity/apple_ads/signing_key.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace engine::workflows {
namespace {

using quor_core::utf8::trim_white_space;

// "+42" reads 42; an absent or blank org id means the account is looked up.
std::expected<std::optional<std::uint64_t>, ApiError> read_apple_ads_org_id(
    const std::optional<std::string>& text) {
  // Same reading as in the credentials check: blank or absent gives none, and "+" alone, trailing
  // characters or overflow give the "must be a number" error.
  if (!text) return std::nullopt;
  std::string_view digits = trim_white_space(*text);
  if (digits.empty()) return std::nullopt;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || error != std::errc{} || stop != end) {
    return std::unexpected(ApiError::invalid_input("Apple Ads org id must be a number"));
  }
  return value;
}

std::expected<void, ApiError> require_apple_ads_texts(const api::AppleAdsCredentials& c) {
  // Each entry pairs the reported name with a pointer to the credentials field, so nothing is
  // copied. An empty result from blank_text_names is taken to mean no field is blank.
  const NamedText required[] = {
      {"client_id", &c.client_id},
      {"team_id", &c.team_id},
      {"key_id", &c.key_id},
      {"private_key_pem", &c.private_key_pem},
  };
  const std::string blank = blank_text_names(required);
  if (blank.empty()) return {};
  return std::unexpected(ApiError::from_popularity(
      popularity::PopularityError::NotConfigured{"Apple Ads credentials missing: " + blank}));
}

}  // namespace

std::expected<popularity::ProviderHandle, ApiError> build_apple_ads_provider(
    const Engine& engine, const api::AppleAdsCredentials& credentials) {
  namespace apple_ads = popularity::apple_ads;
  const std::optional<std::uint64_t> org_id = TRY(read_apple_ads_org_id(credentials.org_id));
  // The HTTP client is created before the texts are checked, so a failure here is reported ahead
  // of any blank-field error.
  auto http =
      popularity::http::make_provider_http(apple_ads::kAppleAdsPacing, engine.http().clock());
  if (!http) return std::unexpected(ApiError::from_popularity(http.error()));
  TRY(require_apple_ads_texts(credentials));
  // Read once here only to refuse an unusable key now rather than at the
  // first fetch; the client reads it again for every token.
  const auto key = apple_ads::parse_apple_ads_signing_key(credentials.private_key_pem);
  if (!key) return std::unexpected(ApiError::from_popularity(key.error()));

  apple_ads::AppleAdsSettings settings{
      .client_id = std::string(trim_white_space(credentials.client_id)),
      .team_id = std::string(trim_white_space(credentials.team_id)),
      .key_id = std::string(trim_white_space(credentials.key_id)),
      .private_key_pem = credentials.private_key_pem,
      .org_id = org_id,
  };
  // Both URLs are replaced together when the config holds endpoints; without them, the settings
  // keep the values they were built with.
  if (const auto& endpoints = engine.config().apple_ads_endpoints) {
    settings.token_url = endpoints->token_url;
    settings.api_base_url = endpoints->api_base_url;
  }
  // The client takes ownership of the settings and the HTTP client, and the provider holds the
  // client through a shared pointer.
  return std::make_shared<const apple_ads::AppleAdsProvider>(
      std::make_shared<const apple_ads::AppleAdsClient>(std::move(settings), *std::move(http)));
}

}  // namespace engine::workflows
