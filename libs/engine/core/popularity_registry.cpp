/*
 * Keeps the registry's shared state under one shared mutex. The readers, snapshot and
 * unserved_markets, take it shared and return copies; the writers, install and note_market_answer,
 * take it exclusive. Install compares tickets so that a stale rebuild cannot replace a newer list,
 * and every accepted swap empties the unserved markets.
 */
#include "engine/core/popularity_registry.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace engine {

popularity::ProviderList PopularityRegistry::snapshot() const {
  std::shared_lock lock(mutex_);
  return providers_;
}

bool PopularityRegistry::install(std::uint64_t ticket, popularity::ProviderList providers) {
  popularity::ProviderList replaced;  // released after the lock
  std::unique_lock lock(mutex_);
  // A ticket equal to the installed one is accepted: installed 3 and ticket 3 swaps again.
  if (ticket < installed_ticket_) return false;
  installed_ticket_ = ticket;
  // The old list moves into `replaced`, which is declared before the lock and so destroyed after
  // it, so the old handles are released outside the lock.
  replaced = std::exchange(providers_, std::move(providers));
  unserved_.clear();
  return true;
}

void PopularityRegistry::note_market_answer(quor_core::PopularitySource source,
                                            const quor_core::Market& market, bool served) {
  std::unique_lock lock(mutex_);
  std::vector<quor_core::Market>& markets = unserved_[source];
  // Each market is kept at most once: a known market that is now served is erased, and a new
  // unserved one is appended; the other two cases change nothing.
  const bool known = std::ranges::find(markets, market) != markets.end();
  if (served && known) std::erase(markets, market);
  if (!served && !known) markets.push_back(market);
}

std::vector<quor_core::Market> PopularityRegistry::unserved_markets(
    quor_core::PopularitySource source) const {
  std::shared_lock lock(mutex_);
  const auto found = unserved_.find(source);
  return found == unserved_.end() ? std::vector<quor_core::Market>{} : found->second;
}

}  // namespace engine
