#pragma once

// Parsing of the ids and market codes that actions carry as texts. Both
// quote the text exactly as received in their error.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "quor-core/markets.h"
#include "quor-core/vocab.h"

namespace engine {

// A positive 64-bit id: white space around, an optional sign, decimal
// digits. Else invalid_input "invalid <name> id \"<value>\"".
std::expected<std::int64_t, ApiError> parse_id_arg(std::string_view name, std::string_view value);

// None for an absent or blank text, else parse_id_arg.
std::expected<std::optional<std::int64_t>, ApiError> parse_optional_id_arg(
    std::string_view name, const std::optional<std::string>& value);

// The ids among `texts`, in order: each text that is exactly an optional
// sign and decimal digits fitting 64 bits. Any other text is skipped.
std::vector<std::int64_t> parse_alert_ids(std::span<const std::string> texts);

// The store's market of the code (trimmed, letter case ignored). Else
// invalid_input "unknown market \"<code>\"". Never null.
std::expected<const quor_core::MarketInfo*, ApiError> parse_market_arg(quor_core::Store store,
                                                                       std::string_view code);

}  // namespace engine
