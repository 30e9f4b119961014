#pragma once

// Fake Apple endpoints for the Apple Ads client tests: a token endpoint and
// an API host on 127.0.0.1, a fixed clock, and clients built against them
// with the key of RFC 6979's test vectors.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "libs/popularity/tests/fake_google_ads.h"
#include "popularity/apple_ads/client.h"
#include "quor-core/clock.h"
#include "tests/fakes/fake_server.h"

namespace popularity::apple_ads::test_keys {

inline constexpr std::string_view kTokenPath = "/auth/oauth2/token";
inline constexpr std::string_view kAclsPath = "/v1/acls";
inline constexpr std::string_view kQueryPath = "/v1/insights/apps/search-term-popularity/query";

// {"access_token": token, "expires_in": 3600}
std::string token_reply(std::string_view token);
// {"result": {"acls": [...]}} with one entry per id.
std::string acls_reply(const std::vector<std::uint64_t>& ids);

class AppleAdsServers {
 public:
  AppleAdsServers();

  AppleAdsSettings settings(std::optional<std::uint64_t> org_id = std::nullopt) const;
  std::shared_ptr<const AppleAdsClient> client(
      std::optional<std::uint64_t> org_id = std::nullopt) const;
  std::shared_ptr<const AppleAdsClient> client(AppleAdsSettings settings) const;

  // A token endpoint that grants "token-1" for an hour.
  void grant_tokens();
  std::vector<fakes::Request> requests_to(const fakes::FakeServer& server,
                                          std::string_view path) const;

  google_ads::NoProxyForFakes no_proxy;  // the clients follow the environment's proxy
  fakes::FakeServer token_server;
  fakes::FakeServer api_server;
  // Wednesday 2024-05-15, 05:13:20 UTC; pacing and retry waits pass on it
  // at once.
  std::shared_ptr<quor_core::ManualClock> clock =
      std::make_shared<quor_core::ManualClock>(1'715'750'000'000);
};

}  // namespace popularity::apple_ads::test_keys
