/*
 * Least-recently-used cache with expiry. entries_ maps (country, app id) to a value, its fetch
 * time and an iterator into recency_, a list of keys ordered from least to most recently used.
 * Both containers change together under mutex_. probe and put splice a key to the back of the list
 * on every use, and put evicts from the front while the count exceeds capacity_. Times come from
 * the clock's monotonic reading.
 */
#include "store-apple/lookup_cache.h"

#include <functional>

namespace store_apple {

AppleLookupCache::AppleLookupCache(std::shared_ptr<const quor_core::Clock> clock,
                                   std::size_t capacity, std::chrono::nanoseconds ttl)
    : clock_(std::move(clock)), capacity_(capacity), ttl_(ttl) {}

// The id is copied first so that the key does not depend on the order in which the call's
// arguments are evaluated.
void add_by_id(AppsById& apps, quor_core::AppSummary app) {
  std::string id = app.id;
  apps.insert_or_assign(std::move(id), std::move(app));
}

std::size_t AppleLookupCache::KeyHash::operator()(const Key& key) const {
  const std::size_t h = std::hash<std::string>{}(key.first);
  // Mixes the second hash with shifted copies of the first, so swapped pairs such as (a, b) and
  // (b, a) usually hash differently.
  return h ^ (std::hash<std::string>{}(key.second) + 0x9e3779b97f4a7c15 + (h << 6) + (h >> 2));
}

std::optional<CachedLookup> AppleLookupCache::probe(std::string_view country,
                                                    std::string_view app_id) {
  // The clock is read before locking, so the lock is not held across the clock call.
  const std::chrono::nanoseconds now = clock_->monotonic_now();
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(Key(country, app_id));
  if (it == entries_.end()) return std::nullopt;
  Entry& entry = it->second;
  // A fetch time later than now counts as age zero.
  const auto age = now > entry.fetched ? now - entry.fetched : std::chrono::nanoseconds(0);
  // An age equal to ttl is already stale, e.g. with a 24h ttl, an entry fetched exactly 24h ago is
  // dropped.
  if (age >= ttl_) {
    recency_.erase(entry.recency);
    entries_.erase(it);
    return std::nullopt;
  }
  // Moving the key's node to the back marks it most recently used. splice keeps list iterators
  // valid, so Entry::recency needs no update.
  recency_.splice(recency_.end(), recency_, entry.recency);
  return entry.value;
}

void AppleLookupCache::insert(std::string_view country, std::string_view app_id,
                              quor_core::AppSummary app) {
  put(country, app_id, CachedLookup{std::move(app)});
}

void AppleLookupCache::insert_missing(std::string_view country, std::span<const std::string> batch,
                                      const AppsById& found) {
  for (const std::string& id : batch) {
    if (!found.contains(id)) put(country, id, CachedLookup{});
  }
}

std::size_t AppleLookupCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

// Overwrites and refreshes an existing key, so each key keeps exactly one list node.
void AppleLookupCache::put(std::string_view country, std::string_view app_id, CachedLookup value) {
  const std::chrono::nanoseconds now = clock_->monotonic_now();
  std::lock_guard lock(mutex_);
  Key key(country, app_id);
  const auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.value = std::move(value);
    it->second.fetched = now;
    recency_.splice(recency_.end(), recency_, it->second.recency);
  } else {
    recency_.push_back(key);
    entries_.emplace(std::move(key), Entry{std::move(value), now, std::prev(recency_.end())});
  }
  // Evicts from the least recently used end until the cache fits. With capacity 0, the new entry
  // itself is evicted at once.
  while (entries_.size() > capacity_) {
    // The entry is erased by key before pop_front, because front() refers to the node being
    // removed.
    entries_.erase(recency_.front());
    recency_.pop_front();
  }
}

}  // namespace store_apple
