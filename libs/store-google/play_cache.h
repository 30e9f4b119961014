#pragma once

// The Play client's cache of app details and texts, fresh for a fixed time
// (seven days by default), in memory and, when given one, in a persistent
// DetailsStorage asked for whatever memory misses. Freshness is judged twice:
// by the memory entry's age and by the details' own fetch time, so details
// that came from the store old stay misses.
#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quor-core/clock.h"
#include "store-google/app_card.h"
#include "store-google/cached_details.h"
#include "store-google/details_storage.h"
#include "store-google/ttl_cache.h"

namespace store_google {

class PlayCache {
 public:
  // `store` may be null: memory only.
  PlayCache(std::shared_ptr<DetailsStorage> store, std::shared_ptr<const quor_core::Clock> clock,
            std::chrono::nanoseconds ttl, std::size_t capacity);

  // Remembers a details page just read for `package`, in the store too.
  void store(std::string_view package, const PlayAppDetails& details, std::string_view language);

  // The fresh details of `packages`, by package. The store is asked once,
  // for all packages memory cannot serve.
  std::unordered_map<std::string, CachedDetails> lookup_details(
      std::span<const std::string> packages);
  // The fresh texts of `packages` in `language` (any ASCII case), by package.
  std::unordered_map<std::string, CachedText> lookup_fresh(std::span<const std::string> packages,
                                                           std::string_view language);
  // lookup_details as a list, in no particular order.
  std::vector<CachedDetails> fresh_entries(std::span<const std::string> packages);

 private:
  quor_core::TimePoint cutoff() const;

  const std::shared_ptr<DetailsStorage> store_;
  const std::shared_ptr<const quor_core::Clock> clock_;
  const std::chrono::nanoseconds ttl_;
  TtlCache<std::string, CachedDetails> details_;
  TtlCache<std::pair<std::string, std::string>, CachedText> texts_;  // (package, language)
};

}  // namespace store_google
