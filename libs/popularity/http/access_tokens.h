#pragma once

// An advertising client's access token, kept in the shared token cache
// until shortly before it runs out. Concurrent callers share one refresh.
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "auth/token_cache.h"
#include "popularity/error.h"
#include "quor-core/clock.h"

namespace popularity::http {

// A token just obtained and how long it may be handed out.
struct FreshToken {
  std::string token;
  std::chrono::nanoseconds usable_for{0};
};

class AccessTokens {
 public:
  explicit AccessTokens(std::shared_ptr<const quor_core::Clock> clock);

  using Refresh = std::function<std::expected<FreshToken, PopularityError>()>;

  // The cached token while it is usable, else the one `refresh` obtains,
  // usable from the moment the refresh ended (on the clock's monotonic
  // reading, which a change of the wall clock does not move). A failure is
  // not cached.
  std::expected<std::string, PopularityError> get(const Refresh& refresh);

  void clear();

 private:
  const std::shared_ptr<const quor_core::Clock> clock_;
  auth::TokenCache cache_;
};

}  // namespace popularity::http
