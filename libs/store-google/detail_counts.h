#pragma once

// The Play client's running counts of card details since the start: how
// many the caches served and how many were fetched from the store. The
// check estimate reads them to forecast how much the caches will absorb.
#include <atomic>
#include <cstdint>

namespace store_google {

struct DetailCountsSeen {
  std::uint64_t hits = 0;
  std::uint64_t fetched = 0;

  // hits / (hits + fetched); 0 before any card was counted.
  double hit_share() const;
};

class DetailCounts {
 public:
  void add(std::uint64_t hits, std::uint64_t fetched);
  DetailCountsSeen read() const;

 private:
  std::atomic<std::uint64_t> hits_{0};
  std::atomic<std::uint64_t> fetched_{0};
};

}  // namespace store_google
