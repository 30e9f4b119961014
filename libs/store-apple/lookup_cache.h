#pragma once

// The App Store client's memory of lookup answers: per (country, app id),
// the app's card or a marker that the store has no such app there. Entries
// are served for a day and the least recently used one goes first when the
// cache is full. Shared by every copy of the client; thread-safe.
#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "quor-core/app_summary.h"
#include "quor-core/clock.h"

namespace store_apple {

// Cards keyed by app id.
using AppsById = std::unordered_map<std::string, quor_core::AppSummary>;

// Files `app` under its id, replacing an earlier card with that id.
void add_by_id(AppsById& apps, quor_core::AppSummary app);

// One remembered lookup answer.
struct CachedLookup {
  std::optional<quor_core::AppSummary> app;  // none: the store has no such app here

  friend bool operator==(const CachedLookup&, const CachedLookup&) = default;
};

class AppleLookupCache {
 public:
  AppleLookupCache(std::shared_ptr<const quor_core::Clock> clock, std::size_t capacity,
                   std::chrono::nanoseconds ttl);

  // The entry of (country, app id) when it is younger than the time to
  // live; a stale entry is dropped. A hit counts as a use.
  std::optional<CachedLookup> probe(std::string_view country, std::string_view app_id);

  // Remembers `app` under (country, its id given here), replacing any entry.
  void insert(std::string_view country, std::string_view app_id, quor_core::AppSummary app);

  // Marks each id of `batch` that is not a key of `found` as missing.
  void insert_missing(std::string_view country, std::span<const std::string> batch,
                      const AppsById& found);

  std::size_t size() const;

 private:
  using Key = std::pair<std::string, std::string>;  // country, app id
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  struct Entry {
    CachedLookup value;
    std::chrono::nanoseconds fetched;
    std::list<Key>::iterator recency;  // its place in recency_
  };

  void put(std::string_view country, std::string_view app_id, CachedLookup value);

  const std::shared_ptr<const quor_core::Clock> clock_;
  const std::size_t capacity_;
  const std::chrono::nanoseconds ttl_;

  mutable std::mutex mutex_;
  std::unordered_map<Key, Entry, KeyHash> entries_;
  // Least recently used first. The order is that of a use counter stamped
  // on every probe hit and insert, without a scan for the lowest stamp.
  std::list<Key> recency_;
};

}  // namespace store_apple
