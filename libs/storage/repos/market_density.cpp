#include "storage/repos/market_density.h"

#include "quor-core/try.h"
#include "storage/sql_text.h"

namespace storage::repos {
namespace {

constexpr std::string_view kSelectDensity =
    "SELECT store, country, day, density, shared_apps, computed_at FROM market_density";

}  // namespace

std::expected<MarketDensity, StorageError> map_market_density_row(const Row& row) {
  MarketDensity d;
  d.store = TRY(row.get<quor_core::Store>(0));
  d.country = TRY(row.get<std::string>(1));
  d.day = TRY(read_day_column(row, 2));
  d.density = TRY(row.get<std::optional<double>>(3));
  d.shared_apps = TRY(row.get<std::uint32_t>(4));
  d.computed_at = TRY(row.get<quor_core::TimePoint>(5));
  return d;
}

std::expected<std::optional<MarketDensity>, StorageError> get_market_density(
    Connection& conn, quor_core::Store store, std::string_view country, Day day) {
  return conn.query_one(sql_text(kSelectDensity, "WHERE store = ?1 AND country = ?2 AND day = ?3"),
                        map_market_density_row, store, country, format_day(day));
}

std::expected<std::vector<MarketDensity>, StorageError> list_market_density_since(
    Connection& conn, quor_core::Store store, Day first) {
  return conn.query_all(
      sql_text(kSelectDensity, "WHERE store = ?1 AND day >= ?2 ORDER BY day DESC, country"),
      map_market_density_row, store, format_day(first));
}

}  // namespace storage::repos
