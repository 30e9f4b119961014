#pragma once

// What the optimizer's scout workflow reads for one listing locale: the
// market it is tested in and the project's stored listing of that locale.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/markets.h"
#include "quor-core/metrics/listing.h"

namespace engine::workflows {

// The market, or invalid_input "no test market for locale \"{locale}\"".
std::expected<quor_core::MarketInfo, ApiError> require_market_for_locale(
    const quor_core::MarketInfo* market, std::string_view locale);

// The project's stored listing in the locale (as given), if any. Takes the
// database lock for the read itself, so it is called without it.
std::expected<std::optional<quor_core::Listing>, ApiError> read_stored_listing(
    const Engine& engine, std::int64_t project_id, std::string_view locale);

}  // namespace engine::workflows
