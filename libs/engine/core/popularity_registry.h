#pragma once

// The engine's connected popularity sources: a list of shared provider
// handles, replaced whole by each rebuild. Readers copy the handles and
// call the providers outside the lock, so no request ever waits on it.
//
// Rebuilds may run at the same time (two connects, an import and a
// disconnection). Each takes a ticket before it reads anything; a rebuild
// that finishes after one holding a later ticket is dropped, since the
// later one read everything the earlier one did and more.
#include <atomic>
#include <cstdint>
#include <map>
#include <shared_mutex>
#include <vector>

#include "popularity/provider.h"
#include "quor-core/vocab.h"

namespace engine {

class PopularityRegistry {
 public:
  // New handles to the providers, in registry order.
  popularity::ProviderList snapshot() const;

  // Taken by a rebuild before it reads the database.
  std::uint64_t begin_rebuild() { return ++last_ticket_; }
  // Swaps in the rebuild's list unless a later rebuild already did; false
  // when the list was dropped.
  bool install(std::uint64_t ticket, popularity::ProviderList providers);

  // The markets a source said it does not serve when it was last asked for
  // them, so the popularity status can name them: a market leaves the list
  // once the source answers it, and the list starts empty with every
  // rebuild.
  void note_market_answer(quor_core::PopularitySource source, const quor_core::Market& market,
                          bool served);
  std::vector<quor_core::Market> unserved_markets(quor_core::PopularitySource source) const;

 private:
  std::atomic<std::uint64_t> last_ticket_ = 0;
  mutable std::shared_mutex mutex_;  // a leaf lock: held only to copy or swap
  popularity::ProviderList providers_;
  std::uint64_t installed_ticket_ = 0;
  std::map<quor_core::PopularitySource, std::vector<quor_core::Market>> unserved_;
};

}  // namespace engine
