/*
 * Loads one store's market densities into a hash map keyed by country and day, then answers
 * calibration questions from memory. read_density_index fills a DensityIndex from the rows listed
 * since `first`. cell_calibration then picks Unchecked, Native, Calibrated or Uncalibrated from
 * the cell's day, the store, the country and whether that exact day holds a density.
 */
#include "engine/views/density_index.h"

#include <chrono>
#include <functional>
#include <vector>

#include "storage/repos/market_density.h"

namespace engine::views {
namespace {

// The key keeps the day as its count since the epoch, so it is a plain int; 1970-01-02 becomes 1.
int days_since_epoch(storage::Day day) {
  return std::chrono::sys_days(day).time_since_epoch().count();
}

}  // namespace

std::size_t DensityIndex::KeyHash::operator()(const Key& key) const {
  // Multiplies the country's hash by 31 and adds the day's hash; equal keys compare field by field
  // through the defaulted operator==.
  return std::hash<std::string>()(key.country) * 31 + std::hash<int>()(key.day);
}

void DensityIndex::set(std::string_view country, storage::Day day, std::optional<double> density) {
  // A later row for the same country and day replaces the earlier one, even when it replaces a
  // density with none.
  densities_.insert_or_assign(Key{std::string(country), days_since_epoch(day)}, density);
}

bool DensityIndex::has_density(std::string_view country, storage::Day day) const {
  const auto it = densities_.find(Key{std::string(country), days_since_epoch(day)});
  // A row held without a density counts the same as no row.
  return it != densities_.end() && it->second.has_value();
}

std::expected<DensityIndex, storage::StorageError> read_density_index(storage::Connection& conn,
                                                                      quor_core::Store store,
                                                                      storage::Day first) {
  const auto rows = TRY(storage::repos::list_market_density_since(conn, store, first));
  DensityIndex index(store);
  for (const storage::repos::MarketDensity& row : rows)
    index.set(row.country, row.day, row.density);
  return index;
}

EstimateCalibration cell_calibration(const DensityIndex& index, std::string_view country,
                                     std::optional<storage::Day> day) {
  // Order matters: a cell without a page is Unchecked even on Google Play or in the US.
  if (!day) return EstimateCalibration::Unchecked;
  if (index.store() == quor_core::Store::Google) return EstimateCalibration::Native;
  // Only the exact lowercase code "us" matches here.
  if (country == "us") return EstimateCalibration::Native;
  return index.has_density(country, *day) ? EstimateCalibration::Calibrated
                                          : EstimateCalibration::Uncalibrated;
}

}  // namespace engine::views
