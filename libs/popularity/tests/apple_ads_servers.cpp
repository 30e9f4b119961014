/*
 * Supplies fake endpoints for the Apple Ads client tests: reply bodies for the token and
 * access-list endpoints, settings that aim a client at the two fake servers, and clients built on
 * the fixture's manual clock. A test scripts replies on token_server or api_server, builds a
 * client, then reads back what was sent with requests_to.
 */
#include "libs/popularity/tests/apple_ads_servers.h"

#include <nlohmann/json.hpp>

#include "libs/popularity/tests/apple_ads_keys.h"

namespace popularity::apple_ads::test_keys {

std::string token_reply(std::string_view token) {
  return nlohmann::json{{"access_token", token}, {"expires_in", 3600}}.dump();
}

std::string acls_reply(const std::vector<std::uint64_t>& ids) {
  nlohmann::json acls = nlohmann::json::array();
  for (std::uint64_t id : ids) {
    acls.push_back({{"adAccount", {{"id", id}, {"name", "Account"}}}, {"roles", {"Read Only"}}});
  }
  return nlohmann::json{{"result", {{"acls", acls}}}}.dump();
}

AppleAdsServers::AppleAdsServers() = default;

// The API base ends at /v1, the prefix that kAclsPath and kQueryPath share.
AppleAdsSettings AppleAdsServers::settings(std::optional<std::uint64_t> org_id) const {
  AppleAdsSettings settings{.client_id = "SEARCHADS.client-1",
                            .team_id = "SEARCHADS.team-1",
                            .key_id = "key-1",
                            .private_key_pem = std::string(kRfcKeySec1Pem),
                            .org_id = org_id};
  settings.token_url = token_server.url(kTokenPath);
  settings.api_base_url = api_server.url("/v1");
  return settings;
}

std::shared_ptr<const AppleAdsClient> AppleAdsServers::client(
    std::optional<std::uint64_t> org_id) const {
  return client(settings(org_id));
}

// Every client of one fixture uses the fixture's clock, so advancing clock in a test moves the
// client's pacing waits and token expiry along with it.
std::shared_ptr<const AppleAdsClient> AppleAdsServers::client(AppleAdsSettings settings) const {
  return std::make_shared<const AppleAdsClient>(
      std::move(settings), http::make_provider_http(kAppleAdsPacing, clock).value());
}

void AppleAdsServers::grant_tokens() {
  token_server.on("POST", std::string(kTokenPath), {{200, token_reply("token-1")}});
}

// Keeps only requests whose path equals path exactly, in the order the server lists them.
std::vector<fakes::Request> AppleAdsServers::requests_to(const fakes::FakeServer& server,
                                                         std::string_view path) const {
  std::vector<fakes::Request> matching;
  for (fakes::Request& request : server.requests()) {
    if (request.path == path) matching.push_back(std::move(request));
  }
  return matching;
}

}  // namespace popularity::apple_ads::test_keys
