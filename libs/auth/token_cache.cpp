/*
 * Holds the locked halves of TokenCache::get: finding a fresh token or claiming the single refresh
 * turn, and ending that turn.
 */
#include "auth/token_cache.h"

namespace auth {

std::optional<std::string> TokenCache::take_turn(const IsFresh& is_fresh) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (cached_ && is_fresh(*cached_)) return cached_->token;
    if (!refreshing_) break;
    // After waking, freshness is checked again, because a failed refresh leaves the old token and
    // lets one waiter take the turn.
    refreshed_.wait(lock);
  }
  refreshing_ = true;
  return std::nullopt;
}

void TokenCache::end_turn(std::optional<CachedToken> stored) {
  {
    std::lock_guard lock(mutex_);
    refreshing_ = false;
    if (stored) cached_ = std::move(stored);
  }
  refreshed_.notify_all();
}

void TokenCache::clear() {
  std::lock_guard lock(mutex_);
  cached_.reset();
}

}  // namespace auth
