#include "engine/workflows/apple_ads_credentials.h"

#include <gtest/gtest.h>

namespace engine::workflows {
namespace {

api::AppleAdsCredentials apple_ads(std::optional<std::string> org_id = std::nullopt) {
  return {.client_id = " SEARCHADS.client ",
          .team_id = "SEARCHADS.team",
          .key_id = "key",
          .private_key_pem = "-----BEGIN EC PRIVATE KEY-----",
          .org_id = std::move(org_id)};
}

TEST(AppleAdsCredentialChecks, ReadsTheOrgIdAsAnUnsignedNumberAndTrimsTheIds) {
  const std::pair<std::optional<std::string>, std::optional<std::uint64_t>> read[] = {
      {std::nullopt, std::nullopt}, {"   ", std::nullopt}, {"+42", 42}, {" 7 ", 7}};
  for (const auto& [org_id, expected] : read) {
    const auto checked = check_apple_ads_credentials(apple_ads(org_id));
    ASSERT_TRUE(checked) << org_id.value_or("none") << ": " << checked.error().message;
    EXPECT_EQ(checked->org_id, expected);
    EXPECT_EQ(checked->client_id, "SEARCHADS.client");
  }
  for (const std::string org_id : {"42x", "-1", "+", "++1", "18446744073709551616"}) {
    EXPECT_EQ(check_apple_ads_credentials(apple_ads(org_id)),
              std::unexpected(ApiError::invalid_input("Apple Ads org id must be a number")))
        << org_id;
  }
}

TEST(AppleAdsCredentialChecks, NamesEveryBlankRequiredTextAfterTheOrgId) {
  auto credentials = apple_ads();
  credentials.team_id = " ";
  credentials.key_id = "";
  EXPECT_EQ(
      check_apple_ads_credentials(credentials),
      std::unexpected(ApiError(ErrorCode::PopularityError,
                               "not configured: Apple Ads credentials missing: team_id, key_id")));
  // A bad org id is met first.
  credentials.org_id = "x";
  EXPECT_EQ(check_apple_ads_credentials(credentials).error().message,
            "Apple Ads org id must be a number");
}

}  // namespace
}  // namespace engine::workflows
