/*
 * Reads and writes density rows keyed by store, country and UTC day. Every read shares the
 * kSelectDensity column list, and map_market_density_row reads those columns by index 0 to 5 in
 * that order. The upsert validates density and country before any SQL runs, then reads the row
 * back through get_market_density with the normalised country.
 */
#include "storage/repos/market_density.h"

#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/sql_text.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

constexpr std::string_view kSelectDensity =
    "SELECT store, country, day, density, shared_apps, computed_at FROM market_density";

// Written so that NaN fails too.
bool is_density(double value) {
  // Any comparison with NaN is false, so NaN fails the first test. Examples: 0.5 and 1 pass, while
  // 0, -0.2 and 1.0001 fail.
  return value > 0 && value <= 1;
}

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
  return sql_of(conn).query_one(
      sql_text(kSelectDensity, "WHERE store = ?1 AND country = ?2 AND day = ?3"),
      map_market_density_row, store, country, format_day(day));
}

std::expected<MarketDensity, StorageError> upsert_market_density(Connection& conn,
                                                                 const MarketDensity& row) {
  if (row.density && !is_density(*row.density)) {
    return std::unexpected(StorageError::invalid("density must be in (0, 1]"));
  }
  // The normalised code is both written and used for the read-back, so the read-back looks up the
  // key that was just stored.
  const std::string country = TRY(normalize_country(row.country));
  TRY(sql_of(conn).execute(
      "INSERT INTO market_density (store, country, day, density, shared_apps, computed_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (store, country, day) DO UPDATE SET "
      "density = excluded.density, shared_apps = excluded.shared_apps, "
      "computed_at = excluded.computed_at",
      row.store, country, format_day(row.day), row.density, row.shared_apps, row.computed_at));
  // A row missing after the write is reported through found_or_not_found, with the country as its
  // key.
  return found_or_not_found(TRY(get_market_density(conn, row.store, country, row.day)),
                            "market density", country);
}

std::expected<std::vector<MarketDensity>, StorageError> list_market_density_since(
    Connection& conn, quor_core::Store store, Day first) {
  // The comparison is `>=`, so rows dated exactly `first` are included.
  return sql_of(conn).query_all(
      sql_text(kSelectDensity, "WHERE store = ?1 AND day >= ?2 ORDER BY day DESC, country"),
      map_market_density_row, store, format_day(first));
}

}  // namespace storage::repos
