/*
 * Keeps each provider's latest test latency, capped to 32 bits, in a map guarded by one mutex.
 */
#include "engine/core/ai_latencies.h"

#include <algorithm>
#include <limits>

namespace engine {

void AiLatencies::record(ai::AiProviderId provider, std::uint64_t latency_ms) {
  const auto capped = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(latency_ms, std::numeric_limits<std::uint32_t>::max()));
  const std::lock_guard lock(mutex_);
  table_[provider] = capped;
}

AiLatencies::Table AiLatencies::snapshot() const {
  const std::lock_guard lock(mutex_);
  // The copy is made while the lock is held, so a reader never sees an entry being written.
  return table_;
}

}  // namespace engine
