#pragma once

// A store's search result page for one phrase in one market, as the store
// client read it: what each client's search returns, and what the engine
// turns into the stored row of the day.
#include <cstdint>
#include <string>
#include <vector>

#include "quor-core/app_summary.h"
#include "quor-core/time.h"
#include "quor-core/vocab.h"

namespace quor_core {

// How the cards of a page got their details (App Store cards come complete).
struct DetailStats {
  std::uint32_t fetched = 0;  // details requests made
  std::uint32_t cached = 0;   // cards that found all they needed in the caches
  std::uint32_t pending = 0;  // cards whose details still have to be fetched

  friend bool operator==(const DetailStats&, const DetailStats&) = default;
};

struct SerpPage {
  Store store = Store::Apple;
  std::string country;  // two lower-case letters
  std::string phrase;   // as searched
  std::vector<std::string>
      result_ids;               // every result's app id, in page order; ranks come from here
  std::vector<AppSummary> top;  // cards of the leading results, in page order
  TimePoint checked_at;         // when the client read the page
  DetailStats details;

  friend bool operator==(const SerpPage&, const SerpPage&) = default;
};

}  // namespace quor_core
