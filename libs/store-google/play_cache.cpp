/*
 * Serves fresh app details and texts for packages from two capacity-bounded memory caches, falling
 * back to the optional persistent DetailsStorage with one batched read per lookup. store() writes
 * a freshly read page to the storage first and then to memory. Both lookups go through the shared
 * lookup template, which collects memory misses and stale hits, asks the storage once with the
 * same cutoff, and copies what comes back into memory. Texts are keyed by package and language.
 */
#include "store-google/play_cache.h"

#include <algorithm>

#include "quor-core/text/ascii.h"

namespace store_google {
namespace {

// Memory first; what it misses, or holds with a fetch time before the
// cutoff, is asked of the store in one call and kept in memory.
template <typename Value, typename Key, typename KeyOf, typename ReadStore>
std::unordered_map<std::string, Value> lookup(TtlCache<Key, Value>& memory,
                                              std::span<const std::string> packages,
                                              quor_core::TimePoint cutoff, KeyOf key_of,
                                              ReadStore read_store) {
  // Keyed by package, so a package listed twice collapses to one entry, while misses may then hold
  // it twice.
  std::unordered_map<std::string, Value> found;
  std::vector<std::string> misses;
  for (const std::string& package : packages) {
    auto hit = memory.get(key_of(package));
    // A memory hit older than the cutoff counts as a miss: with a seven-day ttl, an entry fetched
    // eight days ago is asked of the store again.
    if (hit && hit->fetched_at >= cutoff) {
      found.insert_or_assign(package, *std::move(hit));
    } else {
      misses.push_back(package);
    }
  }
  if (misses.empty()) return found;
  for (Value& row : read_store(misses, cutoff)) {
    memory.insert(key_of(row.package), row);
    // Copied before the row is moved, since both the key and the value come from the same row.
    std::string package = row.package;
    found.insert_or_assign(std::move(package), std::move(row));
  }
  return found;
}

}  // namespace

// clock is copied into clock_ rather than moved because details_ and texts_ are built from it too;
// they also take ttl_ after clamping, which the member order makes available.
PlayCache::PlayCache(std::shared_ptr<DetailsStorage> store,
                     std::shared_ptr<const quor_core::Clock> clock, std::chrono::nanoseconds ttl,
                     std::size_t capacity)
    : store_(std::move(store)),
      clock_(clock),
      // A negative time to live would only push the cutoff out of range.
      ttl_(std::max(ttl, std::chrono::nanoseconds::zero())),
      details_(capacity, ttl_, clock),
      texts_(capacity, ttl_, clock) {}

quor_core::TimePoint PlayCache::cutoff() const {
  // Oldest fetch time that still counts as fresh: now minus ttl, converted to the clock's
  // duration.
  return clock_->now() - std::chrono::duration_cast<quor_core::TimePoint::duration>(ttl_);
}

void PlayCache::store(std::string_view package, const PlayAppDetails& details,
                      std::string_view language) {
  const quor_core::TimePoint now = clock_->now();
  CachedDetails entry = cached_details_of(package, details, now);
  CachedText text = cached_text_of(package, details, language, now);
  if (store_) store_->write(entry, text);
  std::string key(package);
  details_.insert(key, std::move(entry));
  std::pair text_key(std::move(key), text.language);
  texts_.insert(std::move(text_key), std::move(text));
}

std::unordered_map<std::string, CachedDetails> PlayCache::lookup_details(
    std::span<const std::string> packages) {
  const auto key_of = [](const std::string& package) { return package; };
  return lookup(details_, packages, cutoff(), key_of,
                [&](std::span<const std::string> misses, quor_core::TimePoint oldest) {
                  return store_ ? store_->read(misses, oldest) : std::vector<CachedDetails>();
                });
}

std::unordered_map<std::string, CachedText> PlayCache::lookup_fresh(
    std::span<const std::string> packages, std::string_view language) {
  // Lowered once so that lookups with "EN" and "en" use the same memory key and the same store
  // query.
  const std::string lower = quor_core::ascii_lower(language);
  const auto key_of = [&](const std::string& package) { return std::pair(package, lower); };
  return lookup(texts_, packages, cutoff(), key_of,
                [&](std::span<const std::string> misses, quor_core::TimePoint oldest) {
                  return store_ ? store_->read_text(misses, lower, oldest)
                                : std::vector<CachedText>();
                });
}

std::vector<CachedDetails> PlayCache::fresh_entries(std::span<const std::string> packages) {
  std::vector<CachedDetails> entries;
  // Order follows the unordered map's iteration, so it is unspecified.
  for (auto& [package, details] : lookup_details(packages)) entries.push_back(std::move(details));
  return entries;
}

}  // namespace store_google
