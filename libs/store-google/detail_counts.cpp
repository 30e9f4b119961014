/*
 * Keeps the two counters as separate relaxed atomics, so one read may pair values from different
 * adds.
 */
#include "store-google/detail_counts.h"

namespace store_google {

double DetailCountsSeen::hit_share() const {
  const std::uint64_t all = hits + fetched;
  // For example, 3 hits and 1 fetched give 0.75, and zero of both gives 0.
  return all == 0 ? 0.0 : static_cast<double>(hits) / static_cast<double>(all);
}

void DetailCounts::add(std::uint64_t hits, std::uint64_t fetched) {
  hits_.fetch_add(hits, std::memory_order_relaxed);
  fetched_.fetch_add(fetched, std::memory_order_relaxed);
}

DetailCountsSeen DetailCounts::read() const {
  return {hits_.load(std::memory_order_relaxed), fetched_.load(std::memory_order_relaxed)};
}

}  // namespace store_google
