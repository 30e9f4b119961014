/*
 * Builds the App Store Connect client and mints its ES256 bearer tokens. create normalizes and
 * checks the secret, limits the base URL to hosts allowed to receive the token, and builds two
 * HTTP clients: one for API calls, and one for downloads with four times the timeout and a body
 * limit sized for segments. mint_asc_token signs a JWT carrying the key id, issuer, issue time and
 * expiry, and the client's TokenCache shares that token across callers for at most 599 seconds.
 */
#include "console-apple/client.h"

#include <nlohmann/json.hpp>

#include "auth/jwt.h"
#include "quor-core/text/ascii.h"
#include "quor-core/try.h"

namespace console_apple {
namespace {

constexpr std::string_view kAscApiHost = "api.appstoreconnect.apple.com";
// The expiry is set 900 seconds after the issue time.
constexpr std::int64_t kTokenLifetimeSeconds = 900;
// Reused for at most 599 seconds, so every token sent has 301 seconds left.
constexpr std::uint64_t kTokenReuseSeconds = 600;

// The token may go to Apple's API host over https, or to a loopback
// address (a server on this machine).
bool may_receive_token(const netkit::Url& url) {
  // The host compare ignores ASCII case. A loopback host passes under any scheme.
  return (url.scheme == "https" && quor_core::equals_ignoring_ascii_case(url.host, kAscApiHost)) ||
         netkit::is_loopback_host(url.host);
}

std::expected<netkit::Url, AppleConsoleError> read_base(const std::string& text) {
  auto url = netkit::parse_url(text);
  if (!url) return std::unexpected(AppleConsoleError::InvalidInput{"bad base url: " + url.error()});
  if (!may_receive_token(*url)) {
    return std::unexpected(AppleConsoleError::RefusingCredentials{url->host});
  }
  // Origin and path only: user names, queries and fragments have no place
  // in a base that paths are joined to.
  std::string base = url->scheme + "://" + url->host;
  if (url->port) base += ":" + std::to_string(*url->port);
  base += url->path;
  // The trailing slash marks the last path segment as a directory for the paths joined to it.
  if (!base.ends_with('/')) base += '/';
  // The rebuilt text is parsed again, so the stored base is itself a parsed Url.
  auto parsed = netkit::parse_url(base);
  if (!parsed)
    return std::unexpected(AppleConsoleError::InvalidInput{"bad base url: " + parsed.error()});
  return *std::move(parsed);
}

std::expected<netkit::HttpClient, AppleConsoleError> build_http(std::chrono::nanoseconds timeout,
                                                                std::size_t max_body_bytes) {
  netkit::HttpConfig config;
  config.request_timeout = timeout;
  config.max_body_bytes = max_body_bytes;
  auto client = netkit::HttpClient::build(std::move(config));
  if (!client) return std::unexpected(AppleConsoleError::network(client.error()));
  return *std::move(client);
}

std::int64_t unix_seconds(const quor_core::Clock& clock) {
  // floor rounds toward negative infinity, so a fraction of a second never rounds the time up.
  return std::chrono::floor<std::chrono::seconds>(clock.now().time_since_epoch()).count();
}

// Compact, with the members in the order written.
std::string token_part_json(const nlohmann::ordered_json& value) {
  // No indentation. Invalid UTF-8 is replaced with U+FFFD instead of making dump throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

AscClient::AscClient(netkit::Url base, AppleSecret secret, auth::P256PrivateKey key,
                     AscConfig config, netkit::HttpClient api_http,
                     netkit::HttpClient download_http)
    : base_(std::move(base)),
      issuer_id_(std::move(secret.issuer_id)),
      key_id_(std::move(secret.key_id)),
      signing_key_(key),
      config_(std::move(config)),
      api_http_(std::move(api_http)),
      download_http_(std::move(download_http)) {}

std::expected<std::shared_ptr<const AscClient>, AppleConsoleError> AscClient::create(
    const AppleSecret& secret, AscConfig config) {
  AppleSecret normalized = normalize_apple_secret(secret);
  const auth::P256PrivateKey key = TRY(validate_apple_secret(normalized));
  // The base is checked before any HTTP client is built, so a refused host fails early.
  netkit::Url base = TRY(read_base(config.base_url));
  netkit::HttpClient api_http = TRY(build_http(config.timeout, netkit::kMaxReplyBytes));
  netkit::HttpClient download_http = TRY(build_http(4 * config.timeout, config.max_segment_bytes));
  // A config without a clock falls back to the system clock.
  if (!config.clock) config.clock = std::make_shared<quor_core::SystemClock>();
  // Only the parsed key is kept; the PEM text is dropped from the stored secret.
  normalized.private_key_pem.clear();  // the key is kept read, not as text
  return std::shared_ptr<const AscClient>(new AscClient(std::move(base), std::move(normalized), key,
                                                        std::move(config), std::move(api_http),
                                                        std::move(download_http)));
}

std::expected<std::string, AppleConsoleError> mint_asc_token(const AscClient& client) {
  // now is read once, so the freshness check and the iat claim use the same second.
  const std::int64_t now = unix_seconds(*client.config_.clock);
  const auto is_fresh = [now](const auth::CachedToken& cached) {
    // Unsigned: a token minted after `now` has a huge age and is stale.
    return static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(cached.mark) <
           kTokenReuseSeconds;
  };
  // This runs only when no fresh token exists. A signing failure returns a Signing error and
  // leaves the cached token as it was.
  return client.tokens_.get<AppleConsoleError>(
      is_fresh, [&]() -> std::expected<auth::CachedToken, AppleConsoleError> {
        nlohmann::ordered_json header;
        header["typ"] = "JWT";
        header["alg"] = "ES256";
        header["kid"] = client.key_id_;
        nlohmann::ordered_json claims;
        claims["iss"] = client.issuer_id_;
        claims["iat"] = now;
        claims["exp"] = now + kTokenLifetimeSeconds;
        claims["aud"] = "appstoreconnect-v1";
        auto token = auth::sign_es256_jwt(token_part_json(header), token_part_json(claims),
                                          client.signing_key_);
        if (!token) return std::unexpected(AppleConsoleError::Signing{token.error().message});
        // The mark is the issue time, which is what is_fresh measures age from.
        return auth::CachedToken{*std::move(token), now};
      });
}

void clear_asc_token(const AscClient& client) {
  // The next mint_asc_token signs a new token whatever the old one's age.
  client.tokens_.clear();
}

}  // namespace console_apple
