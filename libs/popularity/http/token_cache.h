#pragma once

// An advertising client's access token, kept until shortly before it runs
// out. At most one refresh runs at a time: callers that find the cache
// empty or stale while another refreshes wait for it and take its token.
// The waiters hold no lock while the refresh talks to the network.
#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "popularity/error.h"
#include "quor-core/clock.h"

namespace popularity::http {

// A token just obtained and how long it may be handed out.
struct FreshToken {
  std::string token;
  std::chrono::nanoseconds usable_for{0};
};

class TokenCache {
 public:
  explicit TokenCache(std::shared_ptr<const quor_core::Clock> clock);

  using Refresh = std::function<std::expected<FreshToken, PopularityError>()>;

  // The cached token while it is usable, else the one `refresh` obtains,
  // usable from the moment the refresh ended. A failure is not cached.
  std::expected<std::string, PopularityError> get(const Refresh& refresh);

  void clear();

 private:
  struct Cached {
    std::string token;
    std::chrono::nanoseconds stale_at;  // on the clock's monotonic reading
  };

  const std::shared_ptr<const quor_core::Clock> clock_;
  std::mutex mutex_;
  std::condition_variable refreshed_;
  bool refreshing_ = false;
  std::optional<Cached> cached_;
};

}  // namespace popularity::http
