/*
 * Checks pasted Apple Ads credentials without any network call. The org id is read first, so a
 * malformed org id is the error reported even when required texts are blank too. After that, every
 * blank required text is named in a single error. On success it returns the org id and the trimmed
 * client, team and key ids; the private key is only checked for blankness and is not carried in
 * the result.
 */
#include "engine/workflows/apple_ads_credentials.h"

#include <fmt/format.h>

#include <charconv>
#include <initializer_list>
#include <utility>
#include <vector>

#include "popularity/error.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace engine::workflows {
namespace {

using popularity::PopularityError;

// The name is what the error reports and the value is what gets checked. Both are views into the
// caller's strings, so those strings must outlive the call.
struct RequiredText {
  std::string_view name;
  std::string_view value;
};

// NotConfigured "Apple Ads credentials missing: a, b" naming every blank
// text in the given order; nothing when all are filled in.
std::expected<void, ApiError> check_required_texts(std::initializer_list<RequiredText> texts) {
  std::vector<std::string_view> blank;
  for (const RequiredText& text : texts) {
    // Whitespace-only counts as blank, and names keep the order they were given in, e.g. blank
    // team_id and key_id give "team_id, key_id".
    if (quor_core::utf8::trim_white_space(text.value).empty()) blank.push_back(text.name);
  }
  if (blank.empty()) return {};
  return std::unexpected(ApiError::from_popularity(PopularityError::NotConfigured{
      fmt::format("Apple Ads credentials missing: {}", fmt::join(blank, ", "))}));
}

// An optional "+" then decimal digits, within 64 bits; blank means none.
std::expected<std::optional<std::uint64_t>, ApiError> read_org_id(
    const std::optional<std::string>& org_id) {
  if (!org_id) return std::nullopt;
  std::string_view text = quor_core::utf8::trim_white_space(*org_id);
  if (text.empty()) return std::nullopt;
  // After the optional "+" is dropped, "+" alone leaves an empty view, which the empty check below
  // rejects. " +42 " reads 42, while "42x", "-5" and values beyond 64 bits all fail: leftover
  // characters, no unsigned sign, out of range.
  if (text.front() == '+') text.remove_prefix(1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return std::unexpected(ApiError::invalid_input("Apple Ads org id must be a number"));
  }
  return value;
}

}  // namespace

std::expected<CheckedAppleAds, ApiError> check_apple_ads_credentials(
    const api::AppleAdsCredentials& credentials) {
  const auto org_id = TRY(read_org_id(credentials.org_id));
  TRY(check_required_texts({{"client_id", credentials.client_id},
                            {"team_id", credentials.team_id},
                            {"key_id", credentials.key_id},
                            {"private_key_pem", credentials.private_key_pem}}));
  return CheckedAppleAds{
      .org_id = org_id,
      .client_id = std::string(quor_core::utf8::trim_white_space(credentials.client_id)),
      .team_id = std::string(quor_core::utf8::trim_white_space(credentials.team_id)),
      .key_id = std::string(quor_core::utf8::trim_white_space(credentials.key_id))};
}

}  // namespace engine::workflows
