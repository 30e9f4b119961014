#pragma once

// The Google clients of one service account: the Google Play Developer API
// client (PlayClient) and the Cloud Storage client of the Play Console
// reports (PlayReportsClient). Each owns its token source: an RS256
// assertion signed with the account's key, exchanged at Google's OAuth
// token endpoint for a bearer token that is kept until 300 seconds before
// it expires. Built once and shared by reference count; everything in a
// client is read-only after construction except its token cache, and every
// operation may run on several threads at once.
//
// Credentials go only to the origin of the API base and to the token
// endpoint, never along a redirect.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "auth/rs256.h"
#include "auth/token_cache.h"
#include "console-google/error.h"
#include "console-google/service_account.h"
#include "netkit/http_client.h"
#include "netkit/url.h"
#include "quor-core/clock.h"

namespace console_google {

inline constexpr std::string_view kPlayApiBase =
    "https://androidpublisher.googleapis.com/androidpublisher/v3/";
inline constexpr std::string_view kCloudStorageBase = "https://storage.googleapis.com/";
inline constexpr std::string_view kOauthTokenUrl = "https://oauth2.googleapis.com/token";
inline constexpr std::string_view kPlayScope = "https://www.googleapis.com/auth/androidpublisher";
inline constexpr std::string_view kStorageReadScope =
    "https://www.googleapis.com/auth/devstorage.read_only";

struct GoogleClientConfig {
  // Every request path resolves against it; its origin is the only one
  // the token goes to.
  std::string base_url;
  // Google's OAuth token endpoint; also the assertion's audience.
  std::string token_url{kOauthTokenUrl};
  std::chrono::nanoseconds timeout = std::chrono::seconds(30);
  // Its wall clock stamps the assertions and ages the tokens; null: the
  // system clock.
  std::shared_ptr<const quor_core::Clock> clock{};
};

// The Play Developer API: 30 s per request.
GoogleClientConfig play_api_endpoints();
// Cloud Storage: 60 s per request.
GoogleClientConfig play_reports_endpoints();

// What both clients are: a base, a token source and an HTTP client that
// follows no redirects.
class GoogleApiClient {
 public:
  const netkit::Url& base() const { return base_; }
  const netkit::HttpClient& http() const { return http_; }
  const std::string& client_email() const { return client_email_; }
  const std::string& key_id() const { return key_id_; }
  std::string_view scope() const { return scope_; }

  // The RS256 assertion for `now`: header typ, alg, kid; claims iss,
  // scope, aud (the token endpoint), iat = now, exp = now + 3600.
  friend std::expected<std::string, GoogleConsoleError> sign_google_assertion(
      const GoogleApiClient& client, std::int64_t now);
  // The cached token while now < its expiry - 300, else a new one from the
  // token endpoint, which replaces it. Concurrent callers exchange once.
  friend std::expected<std::string, GoogleConsoleError> fetch_play_access_token(
      const GoogleApiClient& client);
  // Drops the cached token: the API refused it.
  friend void lock_play_token_cache(const GoogleApiClient& client);

 protected:
  struct Parts {
    netkit::Url base;
    netkit::Url token_url;
    std::string client_email;  // trimmed
    std::string key_id;        // trimmed
    auth::RsaPrivateKey signing_key;
    std::string_view scope;
    std::shared_ptr<const quor_core::Clock> clock;
    netkit::HttpClient http;
  };
  // The base's path gets its trailing "/". A base or token endpoint that is
  // no absolute URL fails with InvalidInput "bad url '{}': {}"; one the
  // credentials may not go to with RefusingCredentials. A bad key fails as
  // validate_service_account_key does.
  static std::expected<Parts, GoogleConsoleError> prepare(const ServiceAccountKey& key,
                                                          GoogleClientConfig config,
                                                          std::string_view base_host,
                                                          std::string_view scope);
  explicit GoogleApiClient(Parts parts);

 private:
  const netkit::Url base_;
  const netkit::Url token_url_;
  const std::string client_email_;
  const std::string key_id_;
  const auth::RsaPrivateKey signing_key_;
  const std::string_view scope_;
  const std::shared_ptr<const quor_core::Clock> clock_;
  const netkit::HttpClient http_;
  mutable auth::TokenCache tokens_;
};

// The Google Play Developer API client, scope "androidpublisher".
class PlayClient : public GoogleApiClient {
 public:
  static std::expected<std::shared_ptr<const PlayClient>, GoogleConsoleError> create(
      const ServiceAccountKey& key, GoogleClientConfig config = play_api_endpoints());

 private:
  explicit PlayClient(Parts parts) : GoogleApiClient(std::move(parts)) {}
};

// The Cloud Storage client of the reports bucket, scope
// "devstorage.read_only".
class PlayReportsClient : public GoogleApiClient {
 public:
  static std::expected<std::shared_ptr<const PlayReportsClient>, GoogleConsoleError> create(
      const ServiceAccountKey& key, GoogleClientConfig config = play_reports_endpoints());

 private:
  explicit PlayReportsClient(Parts parts) : GoogleApiClient(std::move(parts)) {}
};

}  // namespace console_google
