/*
 * Serializes token refreshes through the refreshing_ flag and the condition variable. The mutex
 * guards both the flag and the cached entry.
 */
#include "popularity/http/token_cache.h"

#include <utility>

namespace popularity::http {

TokenCache::TokenCache(std::shared_ptr<const quor_core::Clock> clock) : clock_(std::move(clock)) {}

std::expected<std::string, PopularityError> TokenCache::get(const Refresh& refresh) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (cached_ && clock_->monotonic_now() < cached_->stale_at) return cached_->token;
    if (!refreshing_) break;
    // Waiters recheck the cache after waking. If the refresh failed, the cache is still stale and
    // one of them starts its own refresh.
    refreshed_.wait(lock);
  }
  refreshing_ = true;
  lock.unlock();
  auto fresh = refresh();
  lock.lock();
  refreshing_ = false;
  refreshed_.notify_all();
  if (!fresh) return std::unexpected(std::move(fresh).error());
  cached_ = Cached{fresh->token, clock_->monotonic_now() + fresh->usable_for};
  return std::move(fresh->token);
}

void TokenCache::clear() {
  std::lock_guard lock(mutex_);
  cached_.reset();
}

}  // namespace popularity::http
