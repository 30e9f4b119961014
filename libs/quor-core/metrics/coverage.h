#pragma once

// Listing coverage: how much of the search demand of a set of phrases a
// listing can rank for. A phrase counts when all its words appear in the
// fields the store weighs most, and is worth its volume reduced by its
// difficulty.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quor-core/metrics/listing.h"
#include "quor-core/vocab.h"

namespace quor_core {

struct CoveragePhrase {
  std::string phrase;
  std::uint8_t volume = 0;      // 0 to 100
  std::uint8_t difficulty = 0;  // 0 to 100
};

struct PhraseCoverage {
  std::string phrase;
  double weight = 0;
  double value = 0;
  // The field the phrase is in: of the covering tier's fields, the one its
  // words reach last in tier order (the title for a phrase wholly in the
  // title, the keywords for one that needs them).
  std::optional<ListingField> field;

  friend bool operator==(const PhraseCoverage&, const PhraseCoverage&) = default;
};

struct CoverageReport {
  std::vector<PhraseCoverage> phrases;  // in input order
  double total = 0;
  std::size_t covered = 0;
  std::optional<double> mean_difficulty;  // of the covered phrases
};

// The store's tiers, tested in order: App Store [title, subtitle] 1.0,
// [+ keywords] 0.5; Google Play [title] 1.0, [+ short description] 0.75,
// [+ description] 0.25. value = volume × (1 − difficulty / 200) × weight.
CoverageReport keyword_coverage(Store store, const Listing& listing,
                                std::span<const CoveragePhrase> phrases);

}  // namespace quor_core
