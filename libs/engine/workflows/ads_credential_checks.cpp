/*
 * Validates pasted Apple Ads and Google Ads credentials from their text alone, without contacting
 * any service. Each check runs in a fixed order and returns its first failure. Apple checks the
 * org id before the blank fields; Google checks the blank fields before normalising the customer
 * ids. Blank-field failures become one NotConfigured popularity error naming every blank, while
 * bad numbers become invalid-input errors. The checked structs carry trimmed or normalised copies
 * of the values.
 */
#include "engine/workflows/ads_credential_checks.h"

#include <fmt/format.h>

#include <charconv>
#include <initializer_list>
#include <utility>
#include <vector>

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace engine::workflows {
namespace {

using popularity::PopularityError;

// A field's name for the message, paired with its pasted value.
struct RequiredText {
  std::string_view name;
  std::string_view value;
};

// NotConfigured "<vendor> credentials missing: a, b" naming every blank
// text in the given order; nothing when all are filled in.
std::expected<void, ApiError> check_required_texts(std::string_view vendor,
                                                   std::initializer_list<RequiredText> texts) {
  std::vector<std::string_view> blank;
  for (const RequiredText& text : texts) {
    // Whitespace alone counts as blank. A team_id of "  " and an empty key_id give "Apple Ads
    // credentials missing: team_id, key_id".
    if (quor_core::utf8::trim_white_space(text.value).empty()) blank.push_back(text.name);
  }
  if (blank.empty()) return {};
  return std::unexpected(ApiError::from_popularity(PopularityError::NotConfigured{
      fmt::format("{} credentials missing: {}", vendor, fmt::join(blank, ", "))}));
}

// An optional "+" then decimal digits, within 64 bits; blank means none.
std::expected<std::optional<std::uint64_t>, ApiError> read_org_id(
    const std::optional<std::string>& org_id) {
  if (!org_id) return std::nullopt;
  std::string_view text = quor_core::utf8::trim_white_space(*org_id);
  if (text.empty()) return std::nullopt;
  // from_chars accepts no sign, so the plus is stripped first. " +12345 " reads as 12345. "+"
  // alone leaves empty text, "12a" stops short of the end, and values past 64 bits report out of
  // range; all of these are rejected below.
  if (text.front() == '+') text.remove_prefix(1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return std::unexpected(ApiError::invalid_input("Apple Ads org id must be a number"));
  }
  return value;
}

// Wraps normalize_customer_id, turning its popularity error into an ApiError.
std::expected<std::string, ApiError> checked_customer_id(std::string_view text) {
  auto normalized = normalize_customer_id(text);
  if (!normalized) return std::unexpected(ApiError::from_popularity(normalized.error()));
  return *std::move(normalized);
}

}  // namespace

std::expected<CheckedAppleAds, ApiError> check_apple_ads_credentials(
    const api::AppleAdsCredentials& credentials) {
  const auto org_id = TRY(read_org_id(credentials.org_id));
  TRY(check_required_texts("Apple Ads", {{"client_id", credentials.client_id},
                                         {"team_id", credentials.team_id},
                                         {"key_id", credentials.key_id},
                                         {"private_key_pem", credentials.private_key_pem}}));
  // The private key is not copied into the result.
  return CheckedAppleAds{
      .org_id = org_id,
      .client_id = std::string(quor_core::utf8::trim_white_space(credentials.client_id)),
      .team_id = std::string(quor_core::utf8::trim_white_space(credentials.team_id)),
      .key_id = std::string(quor_core::utf8::trim_white_space(credentials.key_id))};
}

std::expected<CheckedGoogleAds, ApiError> check_google_ads_credentials(
    const api::GoogleAdsPlannerCredentials& credentials) {
  TRY(check_required_texts("Google Ads", {{"oauth_client_id", credentials.oauth_client_id},
                                          {"oauth_client_secret", credentials.oauth_client_secret},
                                          {"refresh_token", credentials.refresh_token},
                                          {"developer_token", credentials.developer_token},
                                          {"customer_id", credentials.customer_id}}));
  // Blanks are checked first, so an empty customer_id is reported as missing, not as badly formed.
  // A login customer id that is present but empty reaches normalisation and fails with zero
  // digits.
  CheckedGoogleAds checked{.customer_id = TRY(checked_customer_id(credentials.customer_id)),
                           .login_customer_id = std::nullopt};
  if (credentials.login_customer_id) {
    checked.login_customer_id = TRY(checked_customer_id(*credentials.login_customer_id));
  }
  return checked;
}

std::expected<std::string, popularity::PopularityError> normalize_customer_id(
    std::string_view text) {
  std::string digits;
  for (const char c : text) {
    // Only spaces and hyphens are dropped. Any other character stays and fails the digit check.
    if (c == ' ' || c == '-') continue;
    digits.push_back(c);
  }
  constexpr std::size_t kCustomerIdDigits = 10;
  // "123-456-789" leaves nine digits and is rejected, as is any ten-character result containing a
  // non-digit.
  if (digits.size() != kCustomerIdDigits || !quor_core::is_ascii_digits(digits)) {
    return std::unexpected(PopularityError::InvalidInput{
        "Google Ads customer id must be 10 digits (e.g. 123-456-7890)"});
  }
  return digits;
}

}  // namespace engine::workflows
