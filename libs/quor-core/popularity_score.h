#pragma once

// One keyword popularity value as a source gives it and the popularity
// table keeps it: the record the sources and the database exchange.
#include <cstdint>
#include <string>

#include "quor-core/time.h"
#include "quor-core/vocab.h"

namespace quor_core {

struct PopularityScore {
  Market market;
  std::string phrase;  // trimmed; compared ignoring ASCII case
  PopularitySource source = PopularitySource::Imported;
  std::uint8_t score = 0;  // normalised to 0..100 by the provider
  double raw = 0;          // the source's own number; finite
  TimePoint fetched_at;

  friend bool operator==(const PopularityScore&, const PopularityScore&) = default;
};

}  // namespace quor_core
