/*
 * Turns a possibly missing market into a value or an invalid_input error naming the locale, and
 * reads one locale's stored listing through the engine's database, giving no listing when no row
 * exists.
 */
#include "engine/workflows/optimizer_locale.h"

#include <fmt/format.h>

#include "engine/base/db_call.h"
#include "quor-core/try.h"
#include "storage/repos/listings.h"

namespace engine::workflows {

std::expected<quor_core::MarketInfo, ApiError> require_market_for_locale(
    const quor_core::MarketInfo* market, std::string_view locale) {
  if (market == nullptr)
    return std::unexpected(
        ApiError(ErrorCode::InvalidInput, fmt::format("no test market for locale \"{}\"", locale)));
  // The market is returned by value, so the caller keeps nothing pointing at the caller-owned
  // info.
  return *market;
}

std::expected<std::optional<quor_core::Listing>, ApiError> read_stored_listing(
    const Engine& engine, std::int64_t project_id, std::string_view locale) {
  const auto row = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::get_listing(conn, project_id, locale);
  }));
  if (!row) return std::nullopt;
  return row->listing;
}

}  // namespace engine::workflows
