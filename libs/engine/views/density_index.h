#pragma once

// The market densities of one store by country and day, read once per view
// so that the calibration of every cell is a hash-map look-up.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/base/api_error.h"
#include "engine/views/cell.h"
#include "quor-core/vocab.h"
#include "storage/connection.h"
#include "storage/day.h"
#include "storage/error.h"

namespace engine::views {

class DensityIndex {
 public:
  explicit DensityIndex(quor_core::Store store) : store_(store) {}

  quor_core::Store store() const { return store_; }
  // Sets the density of the market on that day; absent when the day was not
  // calibrated against the US store.
  void set(std::string_view country, storage::Day day, std::optional<double> density);
  // Whether the index holds a row for the market and day, and it has a
  // density.
  bool has_density(std::string_view country, storage::Day day) const;

 private:
  struct Key {
    std::string country;
    int day;  // days since the epoch
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };

  quor_core::Store store_;
  std::unordered_map<Key, std::optional<double>, KeyHash> densities_;
};

// The store's densities from `first` on; the caller holds the lock.
std::expected<DensityIndex, storage::StorageError> read_density_index(storage::Connection& conn,
                                                                      quor_core::Store store,
                                                                      storage::Day first);

// How the difficulty of a cell whose latest page is of `day` (none without
// a page) was scaled: Google Play and the US store need no scaling; other
// App Store markets are calibrated when that very day has a density.
EstimateCalibration cell_calibration(const DensityIndex& index, std::string_view country,
                                     std::optional<storage::Day> day);

}  // namespace engine::views
