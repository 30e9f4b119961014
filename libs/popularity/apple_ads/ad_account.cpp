/*
 * Finds the ad account id that queries name: the configured org id, which the constructor puts in
 * ad_account_, else the single account /acls lists, cached under account_mutex_. No accounts is
 * Forbidden and several is NotConfigured; neither outcome is cached.
 */
#include "popularity/apple_ads/client.h"
#include "popularity/apple_ads/decode_reply.h"

namespace popularity::apple_ads {

std::expected<std::uint64_t, PopularityError> AppleAdsClient::ad_account_id(
    std::stop_token stop) const {
  {
    std::lock_guard lock(account_mutex_);
    if (ad_account_) return *ad_account_;
  }
  // Two first calls at once may both list the accounts; both store the
  // same id.
  const std::string body =
      TRY(api_request(Method::Get, "/acls", std::nullopt, std::nullopt, std::move(stop)));
  const AclResponse listing = TRY(decode_reply<AclResponse>(body));
  const std::vector<AclEntry>& accounts = listing.result.acls;
  if (accounts.empty()) {
    return std::unexpected(PopularityError::Forbidden{"the Apple Ads API user has no ad accounts"});
  }
  if (accounts.size() > 1) {
    return std::unexpected(
        PopularityError::NotConfigured{std::to_string(accounts.size()) +
                                       " Apple Ads ad accounts available; choose one in settings"});
  }
  // The lock is taken again only to store the id; the request above ran without it.
  std::lock_guard lock(account_mutex_);
  ad_account_ = accounts.front().ad_account.id;
  return *ad_account_;
}

}  // namespace popularity::apple_ads
