/*
 * Removes spaces and hyphens anywhere in the text, then accepts the result only when exactly ten
 * ASCII digits remain; for example, "123-456 7890" becomes "1234567890".
 */
#include "popularity/google_ads/customer_id.h"

#include "quor-core/text/ascii.h"

namespace popularity::google_ads {

std::expected<std::string, PopularityError> normalize_customer_id(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c != ' ' && c != '-') digits += c;
  }
  if (digits.size() != 10 || !quor_core::is_ascii_digits(digits)) {
    return std::unexpected(PopularityError::InvalidInput{
        "Google Ads customer id must be 10 digits (e.g. 123-456-7890)"});
  }
  return digits;
}

}  // namespace popularity::google_ads
