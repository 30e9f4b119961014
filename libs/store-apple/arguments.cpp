/*
 * Validates and normalizes the country, app id and free-text arguments of App Store requests. Each
 * failure is an InvalidInput that names the value at fault.
 */
#include "store-apple/arguments.h"

#include <fmt/format.h>

#include <unordered_set>

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/vocab.h"

namespace store_apple {

std::expected<std::string, AppleStoreError> normalize_country_code(std::string_view country) {
  std::optional<std::string> code = quor_core::normalize_country_code(country);
  if (!code) {
    return std::unexpected(
        AppleStoreError::invalid_input(fmt::format("invalid country code '{}'", country)));
  }
  return *std::move(code);
}

std::expected<std::vector<std::string>, AppleStoreError> collect_unique_app_ids(
    std::span<const std::string> app_ids) {
  std::vector<std::string> unique;
  // The set holds views into the caller's strings, which outlive the loop, so checking for repeats
  // copies no id.
  std::unordered_set<std::string_view> taken;
  for (const std::string& raw : app_ids) {
    const std::string_view id = quor_core::utf8::trim_white_space(raw);
    // Repeats are compared after trimming, so " 12 " and "12" count as one id, kept at its first
    // place.
    if (!taken.insert(id).second) continue;
    if (!quor_core::is_ascii_digits(id)) {
      return std::unexpected(
          AppleStoreError::invalid_input(fmt::format("invalid app id '{}'", id)));
    }
    unique.emplace_back(id);
  }
  return unique;
}

std::expected<std::string, AppleStoreError> ensure_arg_not_empty(std::string_view value,
                                                                 std::string_view name) {
  // A value of only white space is blank. Otherwise the returned copy is the trimmed text, not the
  // value as given.
  const std::string_view trimmed = quor_core::utf8::trim_white_space(value);
  if (trimmed.empty()) {
    return std::unexpected(AppleStoreError::invalid_input(fmt::format("{} is empty", name)));
  }
  return std::string(trimmed);
}

}  // namespace store_apple
