/*
 * Builds clients for the Google Play and Cloud Storage APIs from a service-account key and gets
 * their OAuth access tokens. prepare checks the key and loads its RSA key. It also checks that the
 * base and token URLs point at the expected Google host over https, or at a loopback host, and
 * builds the HTTP client. fetch_play_access_token signs a JWT assertion and exchanges it by a form
 * POST at the token URL. The cache keeps the resulting token until five minutes before its expiry,
 * and lock_play_token_cache empties that cache.
 */
#include "console-google/client.h"

#include <nlohmann/json.hpp>

#include "auth/jwt.h"
#include "auth/redact.h"
#include "netkit/http_config.h"
#include "quor-core/json/record.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace console_google {

namespace json = quor_core::json;

namespace {

constexpr std::string_view kPlayApiHost = "androidpublisher.googleapis.com";
constexpr std::string_view kStorageHost = "storage.googleapis.com";
constexpr std::string_view kTokenHost = "oauth2.googleapis.com";
// The signed assertion's own validity, written into its exp claim.
constexpr std::int64_t kAssertionLifetimeSeconds = 3600;
// Used when the token endpoint's answer has no expires_in.
constexpr std::int64_t kDefaultTokenLifetimeSeconds = 3600;
// A cached token is never sent in its last five minutes.
constexpr std::int64_t kTokenMarginSeconds = 300;

// Read from the token endpoint's JSON. expires_in may be absent.
struct TokenResponse {
  std::string access_token;
  std::optional<std::int64_t> expires_in;
};

// error is read with kDefaulted presence, so a body without "error" still reads, with an empty
// code.
struct TokenError {
  std::string error;
  std::optional<std::string> error_description;
};

// Maps the JSON keys to the struct's members for json::read_text.
const json::RecordDescriptor& json_record(json::Tag<TokenResponse>) {
  static constexpr json::Field kFields[] = {
      json::field<&TokenResponse::access_token>("access_token"),
      json::field<&TokenResponse::expires_in>("expires_in"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct TokenResponse", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<TokenError>) {
  static constexpr json::Field kFields[] = {
      json::field<&TokenError::error>("error", json::Presence::kDefaulted),
      json::field<&TokenError::error_description>("error_description"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct TokenError", kFields};
  return kRecord;
}

// Credentials go to Google's own host for the endpoint over https, or to a
// loopback address (a server on this machine).
bool may_receive_credentials(const netkit::Url& url, std::string_view google_host) {
  // The host comparison ignores ASCII case. A loopback host qualifies with any scheme.
  return (url.scheme == "https" && quor_core::equals_ignoring_ascii_case(url.host, google_host)) ||
         netkit::is_loopback_host(url.host);
}

// Parses a URL and refuses it unless it may receive credentials. As a base, a path like "/a/b" is
// rebuilt as "/a/b/" from scheme, host, port and path, so that the path is kept whole when
// relative ones are joined to it.
std::expected<netkit::Url, GoogleConsoleError> read_trusted_url(const std::string& text,
                                                                std::string_view google_host,
                                                                bool as_base) {
  auto url = netkit::parse_url(text);
  if (!url) {
    return std::unexpected(
        GoogleConsoleError::InvalidInput{"bad url '" + text + "': " + url.error()});
  }
  if (!may_receive_credentials(*url, google_host)) {
    return std::unexpected(GoogleConsoleError::RefusingCredentials{url->host});
  }
  if (!as_base || url->path.ends_with('/')) return *std::move(url);
  std::string with_slash = url->scheme + "://" + url->host;
  if (url->port) with_slash += ":" + std::to_string(*url->port);
  with_slash += url->path + "/";
  auto parsed = netkit::parse_url(with_slash);
  if (!parsed) {
    return std::unexpected(
        GoogleConsoleError::InvalidInput{"bad url '" + text + "': " + parsed.error()});
  }
  return *std::move(parsed);
}

std::int64_t unix_seconds(const quor_core::Clock& clock) {
  // Flooring to whole seconds gives the iat and exp values and the token expiry marks.
  return std::chrono::floor<std::chrono::seconds>(clock.now().time_since_epoch()).count();
}

// Compact, with the members in the order written.
std::string assertion_part_json(const nlohmann::ordered_json& value) {
  // The indent of -1 gives compact output. The replace handler substitutes invalid UTF-8 instead
  // of throwing, so a bad byte in the key id or email cannot make dumping fail.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The reason of a refused exchange: the description, else the code, else
// the status.
std::string sign_in_failure(std::uint16_t status, std::string_view body) {
  // A body that is not a TokenError, or a description that is present but empty, falls through to
  // "HTTP <status>".
  auto error = json::read_text<TokenError>(body);
  std::string message;
  if (error) message = error->error_description ? *error->error_description : error->error;
  if (message.empty()) message = "HTTP " + std::to_string(status);
  return message;
}

}  // namespace

// The Play API client gets a 30-second timeout. The clock is left empty, and prepare fills it in.
GoogleClientConfig play_api_endpoints() {
  return {std::string(kPlayApiBase), std::string(kOauthTokenUrl), std::chrono::seconds(30), {}};
}

// The reports client gets 60 seconds, longer than the Play API client's 30.
GoogleClientConfig play_reports_endpoints() {
  return {
      std::string(kCloudStorageBase), std::string(kOauthTokenUrl), std::chrono::seconds(60), {}};
}

GoogleApiClient::GoogleApiClient(Parts parts)
    : base_(std::move(parts.base)),
      token_url_(std::move(parts.token_url)),
      client_email_(std::move(parts.client_email)),
      key_id_(std::move(parts.key_id)),
      signing_key_(std::move(parts.signing_key)),
      scope_(parts.scope),
      clock_(std::move(parts.clock)),
      http_(std::move(parts.http)) {}

// Runs in order, and TRY returns the first failure: the key's fields, then its RSA key, then the
// base URL against base_host, then the token URL against the OAuth host. The client email and key
// id are trimmed before they go into the signed assertion.
std::expected<GoogleApiClient::Parts, GoogleConsoleError> GoogleApiClient::prepare(
    const ServiceAccountKey& key, GoogleClientConfig config, std::string_view base_host,
    std::string_view scope) {
  using quor_core::utf8::trim_white_space;
  TRY(validate_service_account_key(key));
  auth::RsaPrivateKey signing_key = TRY(load_rsa_signing_key(key.private_key));
  netkit::Url base = TRY(read_trusted_url(config.base_url, base_host, true));
  netkit::Url token_url = TRY(read_trusted_url(config.token_url, kTokenHost, false));
  netkit::HttpConfig http_config;
  http_config.request_timeout = config.timeout;
  // Nothing this client reads is larger; a hostile endpoint cannot make it
  // hold more.
  http_config.max_body_bytes = netkit::kMaxReplyBytes;
  auto http = netkit::HttpClient::build(std::move(http_config));
  if (!http) return std::unexpected(GoogleConsoleError::network(http.error()));
  // With no clock supplied, the system clock is used.
  if (!config.clock) config.clock = std::make_shared<quor_core::SystemClock>();
  return Parts{std::move(base),
               std::move(token_url),
               std::string(trim_white_space(key.client_email)),
               std::string(trim_white_space(key.private_key_id)),
               std::move(signing_key),
               scope,
               std::move(config.clock),
               *std::move(http)};
}

// A Play API client: it trusts only the Play API host as its base and asks for kPlayScope.
std::expected<std::shared_ptr<const PlayClient>, GoogleConsoleError> PlayClient::create(
    const ServiceAccountKey& key, GoogleClientConfig config) {
  Parts parts = TRY(prepare(key, std::move(config), kPlayApiHost, kPlayScope));
  return std::shared_ptr<const PlayClient>(new PlayClient(std::move(parts)));
}

std::expected<std::shared_ptr<const PlayReportsClient>, GoogleConsoleError>
PlayReportsClient::create(const ServiceAccountKey& key, GoogleClientConfig config) {
  // A reports client: it trusts only the Cloud Storage host as its base and asks only for its read
  // scope.
  Parts parts = TRY(prepare(key, std::move(config), kStorageHost, kStorageReadScope));
  return std::shared_ptr<const PlayReportsClient>(new PlayReportsClient(std::move(parts)));
}

// ordered_json keeps the members in the order written: typ, alg, kid, then iss, scope, aud, iat,
// exp. The audience is the token URL's text. exp is now plus 3600 seconds.
std::expected<std::string, GoogleConsoleError> sign_google_assertion(const GoogleApiClient& client,
                                                                     std::int64_t now) {
  nlohmann::ordered_json header;
  header["typ"] = "JWT";
  header["alg"] = "RS256";
  header["kid"] = client.key_id_;
  nlohmann::ordered_json claims;
  claims["iss"] = client.client_email_;
  claims["scope"] = client.scope_;
  claims["aud"] = client.token_url_.text;
  claims["iat"] = now;
  claims["exp"] = now + kAssertionLifetimeSeconds;
  auto token = auth::sign_rs256_jwt(assertion_part_json(header), assertion_part_json(claims),
                                    client.signing_key_);
  if (!token) return std::unexpected(GoogleConsoleError::Signing{token.error().message});
  return *std::move(token);
}

std::expected<std::string, GoogleConsoleError> fetch_play_access_token(
    const GoogleApiClient& client) {
  const std::int64_t now = unix_seconds(*client.clock_);
  // A token is reused only while now is more than 300 seconds before its mark. For example, with a
  // mark of 4600, the token is fresh up to now 4299.
  const auto is_fresh = [now](const auth::CachedToken& cached) {
    return now < cached.mark - kTokenMarginSeconds;
  };
  return client.tokens_.get<GoogleConsoleError>(
      is_fresh, [&]() -> std::expected<auth::CachedToken, GoogleConsoleError> {
        // The assertion is signed with the same now that the freshness test used.
        const std::string assertion = TRY(sign_google_assertion(client, now));
        netkit::HttpRequest request(client.token_url_.text);
        request.method = netkit::HttpMethod::Post;
        // No redirect is followed, so the signed assertion goes nowhere but the token URL.
        request.max_redirects = 0;
        request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        request.body =
            "grant_type=" + netkit::form_urlencode("urn:ietf:params:oauth:grant-type:jwt-bearer") +
            "&assertion=" + netkit::form_urlencode(assertion);
        auto response = client.http_.send(request);
        if (!response) return std::unexpected(GoogleConsoleError::network(response.error()));
        // The body is made valid UTF-8 before it is read or quoted in a message.
        const std::string text = quor_core::utf8::to_lossy(std::move(response->body));
        if (!response->is_success()) {
          // A token endpoint quoting the request back must not put the
          // signed assertion into the message.
          return std::unexpected(GoogleConsoleError::SignInFailed{
              auth::redact_secret_values(sign_in_failure(response->status, text), {assertion})});
        }
        auto answer = json::read_text<TokenResponse>(text);
        // Any body that does not read as a TokenResponse, for example one without access_token,
        // gives this error.
        if (!answer) {
          return std::unexpected(
              GoogleConsoleError::UnexpectedResponse{"token response without access_token"});
        }
        const std::int64_t lifetime = answer->expires_in.value_or(kDefaultTokenLifetimeSeconds);
        // The mark is an absolute time. With now at 1000 and expires_in at 3600, the mark is 4600,
        // and the token is reused until now reaches 4300.
        return auth::CachedToken{std::move(answer->access_token), now + lifetime};
      });
}

void lock_play_token_cache(const GoogleApiClient& client) {
  // After this, the cache holds no token, so the next fetch has none cached to reuse.
  client.tokens_.clear();
}

}  // namespace console_google
