#pragma once

// A bearer token kept for reuse, shared by every caller of one client. At
// most one refresh runs at a time: callers that find the cache empty or
// stale while another refreshes wait for it and take its token, so a burst
// of requests signs or asks once. No lock is held while the refresh works
// (signs, or talks to a token endpoint).
//
//   auto token = cache.get<MyError>(
//       [&](const CachedToken& t) { return now - t.mark < 600; },
//       [&]() -> std::expected<CachedToken, MyError> { ... });
//
// What `mark` means (a minting time, a monotonic deadline) is the caller's,
// and so is the rule that reads it.
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace auth {

struct CachedToken {
  std::string token;
  std::int64_t mark = 0;
};

class TokenCache {
 public:
  using IsFresh = std::function<bool(const CachedToken&)>;

  // The cached token while `is_fresh` says so, else the one `refresh`
  // obtains (an std::expected<CachedToken, Error>), which replaces it. A
  // failed refresh leaves the cache as it was.
  template <class Error, class Refresh>
  std::expected<std::string, Error> get(const IsFresh& is_fresh, Refresh&& refresh) {
    if (std::optional<std::string> cached = take_turn(is_fresh)) return *std::move(cached);
    TurnEnd end(*this);
    std::expected<CachedToken, Error> fresh = std::forward<Refresh>(refresh)();
    if (!fresh) return std::unexpected(std::move(fresh).error());
    end.store(*fresh);
    return std::move(fresh->token);
  }

  // The next get refreshes whatever the cached token's mark says.
  void clear();

 private:
  // Ends a refresh turn, storing its token or not, on every way out.
  class TurnEnd {
   public:
    explicit TurnEnd(TokenCache& cache) : cache_(cache) {}
    ~TurnEnd() { cache_.end_turn(std::move(stored_)); }
    TurnEnd(const TurnEnd&) = delete;
    TurnEnd& operator=(const TurnEnd&) = delete;
    void store(const CachedToken& token) { stored_ = token; }

   private:
    TokenCache& cache_;
    std::optional<CachedToken> stored_;
  };

  // A fresh cached token, waiting while another caller refreshes; or none,
  // and the caller's turn to refresh has begun.
  std::optional<std::string> take_turn(const IsFresh& is_fresh);
  void end_turn(std::optional<CachedToken> stored);

  std::mutex mutex_;
  std::condition_variable refreshed_;
  bool refreshing_ = false;
  std::optional<CachedToken> cached_;
};

}  // namespace auth
