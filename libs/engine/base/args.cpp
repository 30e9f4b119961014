/*
 * Turns the ids and market codes that actions carry as text into numbers and market rows.
 * parse_decimal is the shared core: parse_id_arg trims the text and requires a positive value,
 * while parse_alert_ids drops any text that does not parse. Errors quote the value as received,
 * untrimmed.
 */
#include "engine/base/args.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace engine {
namespace {

// The value of an optionally signed decimal text, when it fits 64 bits.
std::optional<std::int64_t> parse_decimal(std::string_view text) {
  bool negative = false;
  // The sign is taken off first because from_chars does not accept a leading '+'; the digits are
  // then read as a positive number.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (!quor_core::is_ascii_digits(text)) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value too large for 64 bits fails here, so "99999999999999999999" gives no value.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

std::expected<std::int64_t, ApiError> parse_id_arg(std::string_view name, std::string_view value) {
  auto id = parse_decimal(quor_core::utf8::trim_white_space(value));
  // Zero and negatives parse but are refused here: "-5" and "0" are invalid_input.
  if (!id || *id <= 0) {
    return std::unexpected(
        ApiError::invalid_input(fmt::format("invalid {} id \"{}\"", name, value)));
  }
  return *id;
}

std::expected<std::optional<std::int64_t>, ApiError> parse_optional_id_arg(
    std::string_view name, const std::optional<std::string>& value) {
  // Blank counts as absent; the untrimmed text is passed on and trimmed again by parse_id_arg.
  if (!value || quor_core::utf8::trim_white_space(*value).empty()) return std::nullopt;
  return TRY(parse_id_arg(name, *value));
}

std::vector<std::int64_t> parse_alert_ids(std::span<const std::string> texts) {
  std::vector<std::int64_t> ids;
  for (const std::string& text : texts) {
    // No trimming here, so " 12" is skipped while "+12" gives 12.
    if (const auto id = parse_decimal(text)) ids.push_back(*id);
  }
  return ids;
}

std::expected<const quor_core::MarketInfo*, ApiError> parse_market_arg(quor_core::Store store,
                                                                       std::string_view code) {
  const quor_core::MarketInfo* market = quor_core::find_market(store, code);
  // A null from find_market is the only failure, so a returned market is never null.
  if (!market) {
    return std::unexpected(ApiError::invalid_input(fmt::format("unknown market \"{}\"", code)));
  }
  return market;
}

}  // namespace engine
