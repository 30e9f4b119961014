#pragma once

// A bounded in-memory cache whose entries expire a fixed time after they
// were written. When an insert overflows the capacity, the least recently
// used entry goes: inserts and hits both count as use.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "quor-core/clock.h"

namespace store_google {

template <typename Key, typename Value>
class TtlCache {
 public:
  // A capacity of 0 counts as 1. Ages are read from the clock's monotonic
  // time.
  TtlCache(std::size_t capacity, std::chrono::nanoseconds ttl,
           std::shared_ptr<const quor_core::Clock> clock)
      : capacity_(std::max<std::size_t>(capacity, 1)), ttl_(ttl), clock_(std::move(clock)) {}

  void insert(Key key, Value value) {
    const auto now = clock_->monotonic_now();
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(std::move(key), Entry{std::move(value), now, ++next_sequence_});
    while (entries_.size() > capacity_) evict_least_recent();
  }

  // A copy of the entry's value while it is fresh; a stale entry is removed
  // and misses.
  std::optional<Value> get(const Key& key) {
    const auto now = clock_->monotonic_now();
    std::lock_guard lock(mutex_);
    ++next_sequence_;
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    // An entry stamped later than now (another thread's insert) is new.
    const auto age = std::max(now - it->second.inserted, std::chrono::nanoseconds::zero());
    if (age >= ttl_) {
      entries_.erase(it);
      return std::nullopt;
    }
    it->second.sequence = next_sequence_;
    return it->second.value;
  }

  std::optional<Value> remove(const Key& key) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    Value value = std::move(it->second.value);
    entries_.erase(it);
    return value;
  }

 private:
  struct Entry {
    Value value;
    std::chrono::nanoseconds inserted;
    std::uint64_t sequence;
  };

  // A full scan: it only runs when an insert overflows the capacity.
  void evict_least_recent() {
    const auto oldest = std::min_element(
        entries_.begin(), entries_.end(),
        [](const auto& a, const auto& b) { return a.second.sequence < b.second.sequence; });
    entries_.erase(oldest);
  }

  const std::size_t capacity_;
  const std::chrono::nanoseconds ttl_;
  const std::shared_ptr<const quor_core::Clock> clock_;
  std::mutex mutex_;
  std::map<Key, Entry> entries_;
  std::uint64_t next_sequence_ = 0;
};

}  // namespace store_google
