/*
 * Keeps one access token keyed to a monotonic deadline. get reuses the cached entry while the
 * monotonic reading is below its mark; otherwise it runs refresh and stores the new token with a
 * mark of now plus usable_for.
 */
#include "popularity/http/access_tokens.h"

#include <utility>

#include "quor-core/try.h"

namespace popularity::http {

AccessTokens::AccessTokens(std::shared_ptr<const quor_core::Clock> clock)
    : clock_(std::move(clock)) {}

std::expected<std::string, PopularityError> AccessTokens::get(const Refresh& refresh) {
  // The mark is the monotonic reading at which the token goes stale.
  const auto is_fresh = [this](const auth::CachedToken& cached) {
    // Strictly less-than: at the mark itself the token is stale, so a zero usable_for gives a
    // token that is never reused.
    return clock_->monotonic_now().count() < cached.mark;
  };
  return cache_.get<PopularityError>(
      is_fresh, [&]() -> std::expected<auth::CachedToken, PopularityError> {
        FreshToken fresh = TRY(refresh());
        return auth::CachedToken{std::move(fresh.token),
                                 (clock_->monotonic_now() + fresh.usable_for).count()};
      });
}

void AccessTokens::clear() {
  cache_.clear();
}

}  // namespace popularity::http
