#pragma once

// The App Store Connect client of one developer account: its API key, the
// short-lived ES256 bearer tokens signed from it, and the HTTP client that
// carries them. Built once per connected account and shared by reference
// count; everything in it is read-only after construction except the token
// cache, and every operation may run on several threads at once.
//
// The token goes only to the origin of the API base, never along a
// redirect. Report files come from elsewhere and are fetched without it.
#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "auth/p256_key.h"
#include "auth/token_cache.h"
#include "console-apple/error.h"
#include "console-apple/secret.h"
#include "netkit/http_client.h"
#include "netkit/url.h"
#include "quor-core/clock.h"

namespace console_apple {

inline constexpr std::string_view kAscApiBase = "https://api.appstoreconnect.apple.com/";

struct AscConfig {
  // Every request path resolves against it. Only Apple's API host over
  // https, or a loopback address (the test servers), may receive the token.
  std::string base_url{kAscApiBase};
  // One API request; a report file may take four times as long.
  std::chrono::nanoseconds timeout = std::chrono::seconds(30);
  // Its wall clock stamps the tokens; null: the system clock.
  std::shared_ptr<const quor_core::Clock> clock{};
  // A report file larger than this, as downloaded or unpacked, fails.
  std::size_t max_segment_bytes = std::size_t{64} << 20;
  std::size_t max_unpacked_segment_bytes = std::size_t{512} << 20;
};

class AscClient {
 public:
  // The secret is normalised (normalize_apple_secret) and checked
  // (validate_apple_secret) before the base is looked at. A base that is no
  // absolute URL fails with InvalidInput "bad base url: {}", one the token
  // may not go to with RefusingCredentials; a base path gets its trailing
  // "/". An HTTP client that cannot start fails with Network.
  static std::expected<std::shared_ptr<const AscClient>, AppleConsoleError> create(
      const AppleSecret& secret, AscConfig config = {});

  const netkit::Url& base() const { return base_; }
  const std::string& base_url() const { return base_.text; }
  const std::string& issuer_id() const { return issuer_id_; }
  const std::string& key_id() const { return key_id_; }
  const AscConfig& config() const { return config_; }

  // API requests: no redirects are followed (send_asc_request).
  const netkit::HttpClient& api_http() const { return api_http_; }
  // Report files: four times the time-out, at most max_segment_bytes.
  const netkit::HttpClient& download_http() const { return download_http_; }

  // The bearer token: the cached one while it is younger than 600 seconds
  // (a token minted "in the future", after the clock went back, counts as
  // stale), else a new ES256 token valid for 900 seconds, which replaces
  // it. Concurrent callers sign one after the other at the most; the second
  // takes the first one's token.
  friend std::expected<std::string, AppleConsoleError> mint_asc_token(const AscClient& client);
  // Drops the cached token: the API refused it.
  friend void clear_asc_token(const AscClient& client);

 private:
  AscClient(netkit::Url base, AppleSecret secret, auth::P256PrivateKey key, AscConfig config,
            netkit::HttpClient api_http, netkit::HttpClient download_http);

  const netkit::Url base_;
  const std::string issuer_id_;
  const std::string key_id_;
  const auth::P256PrivateKey signing_key_;
  const AscConfig config_;
  const netkit::HttpClient api_http_;
  const netkit::HttpClient download_http_;
  mutable auth::TokenCache tokens_;
};

}  // namespace console_apple
