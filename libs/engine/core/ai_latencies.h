#pragma once

// How long each AI provider took to answer its last connection test, kept
// in memory for the run: the test writes it, the status report reads it.
#include <cstdint>
#include <map>
#include <mutex>

#include "ai/provider_id.h"

namespace engine {

class AiLatencies {
 public:
  using Table = std::map<ai::AiProviderId, std::uint32_t>;

  // Replaces the provider's entry; a latency beyond the 32-bit range is
  // kept as its largest value.
  void record(ai::AiProviderId provider, std::uint64_t latency_ms);
  Table snapshot() const;

 private:
  mutable std::mutex mutex_;
  Table table_;
};

}  // namespace engine
