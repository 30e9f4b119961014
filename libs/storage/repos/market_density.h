#pragma once

// Market density per store, market and UTC day: the ratio of local to US
// search signal that scales keyword difficulty. The rows are written by the
// density computation and deleted by retention.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/time.h"
#include "quor-core/vocab.h"
#include "storage/connection.h"
#include "storage/day.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage::repos {

struct MarketDensity {
  quor_core::Store store = quor_core::Store::Apple;
  std::string country;
  Day day;
  // In (0, 1]; absent when the day was not calibrated against the US store.
  std::optional<double> density;
  std::uint32_t shared_apps = 0;  // apps the market's results shared with the US results
  quor_core::TimePoint computed_at;
};

std::expected<MarketDensity, StorageError> map_market_density_row(const Row& row);

// The country is used as given.
std::expected<std::optional<MarketDensity>, StorageError> get_market_density(
    Connection& conn, quor_core::Store store, std::string_view country, Day day);
// Writes the row of (store, country, day), replacing density, shared apps
// and computed time of an existing one, and reads it back. Invalid "density
// must be in (0, 1]" for a present density outside (0, 1] (NaN included),
// Invalid for a bad country code, both before any write.
std::expected<MarketDensity, StorageError> upsert_market_density(Connection& conn,
                                                                 const MarketDensity& row);

// The store's rows from `first` on, newest day first, then by country.
std::expected<std::vector<MarketDensity>, StorageError> list_market_density_since(
    Connection& conn, quor_core::Store store, Day first);

}  // namespace storage::repos
