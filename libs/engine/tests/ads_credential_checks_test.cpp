#include "engine/workflows/ads_credential_checks.h"

#include <gtest/gtest.h>

namespace engine::workflows {
namespace {

const std::string kCustomerIdMessage =
    "invalid input: Google Ads customer id must be 10 digits (e.g. 123-456-7890)";

api::AppleAdsCredentials apple_ads(std::optional<std::string> org_id = std::nullopt) {
  return {.client_id = " SEARCHADS.client ",
          .team_id = "SEARCHADS.team",
          .key_id = "key",
          .private_key_pem = "-----BEGIN EC PRIVATE KEY-----",
          .org_id = std::move(org_id)};
}

api::GoogleAdsPlannerCredentials google_ads() {
  return {.developer_token = "dev",
          .customer_id = "123-456-7890",
          .refresh_token = "refresh",
          .oauth_client_id = "client",
          .oauth_client_secret = "secret"};
}

TEST(NormalizeCustomerId, KeepsTheTenDigitsOfTheWrittenForms) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"123-456-7890", "1234567890"},  {"123 456 7890", "1234567890"},
      {" 1234567890-", "1234567890"},  {"12345", std::nullopt},
      {"123.456.7890", std::nullopt},  {"123\t456\t7890", std::nullopt},
      {"12345678901", std::nullopt},   {"", std::nullopt},
      {"１２３4567890", std::nullopt},  // full-width digits are not ASCII
  };
  for (const auto& [text, expected] : cases) {
    const auto normalized = normalize_customer_id(text);
    if (expected) {
      EXPECT_EQ(normalized, *expected) << text;
    } else {
      ASSERT_FALSE(normalized) << text;
      EXPECT_EQ(normalized.error().message(), kCustomerIdMessage);
    }
  }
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

TEST(GoogleAdsCredentialChecks, RequiresTheOauthClientAndNormalizesBothCustomerIds) {
  auto credentials = google_ads();
  credentials.login_customer_id = "111 222 3333";
  EXPECT_EQ(check_google_ads_credentials(credentials),
            (CheckedGoogleAds{"1234567890", "1112223333"}));

  // Records stored without the OAuth client read fine but cannot connect.
  auto without_client = google_ads();
  without_client.oauth_client_id.clear();
  without_client.oauth_client_secret.clear();
  without_client.customer_id = "bad";
  EXPECT_EQ(check_google_ads_credentials(without_client),
            std::unexpected(ApiError(ErrorCode::PopularityError,
                                     "not configured: Google Ads credentials missing: "
                                     "oauth_client_id, oauth_client_secret")));

  auto empty_login = google_ads();
  empty_login.login_customer_id = "";
  EXPECT_EQ(check_google_ads_credentials(empty_login),
            std::unexpected(ApiError::invalid_input(kCustomerIdMessage)));
}

}  // namespace
}  // namespace engine::workflows
