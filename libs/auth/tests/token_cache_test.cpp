#include "auth/token_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace auth {
namespace {

struct Refused {
  std::string why;
};

using Result = std::expected<CachedToken, Refused>;

// Fresh while the mark is at least `now`.
TokenCache::IsFresh fresh_until(const std::int64_t& now) {
  return [&now](const CachedToken& token) { return now <= token.mark; };
}

TEST(TokenCache, ReusesATokenWhileFreshAndRefreshesAfterwardsOrWhenCleared) {
  TokenCache cache;
  std::int64_t now = 0;
  int refreshes = 0;
  auto refresh = [&]() -> Result {
    ++refreshes;
    return CachedToken{"t" + std::to_string(refreshes), now + 10};
  };
  EXPECT_EQ(cache.get<Refused>(fresh_until(now), refresh).value(), "t1");
  now = 10;
  EXPECT_EQ(cache.get<Refused>(fresh_until(now), refresh).value(), "t1");
  now = 11;
  EXPECT_EQ(cache.get<Refused>(fresh_until(now), refresh).value(), "t2");
  cache.clear();
  EXPECT_EQ(cache.get<Refused>(fresh_until(now), refresh).value(), "t3");
  EXPECT_EQ(refreshes, 3);
}

TEST(TokenCache, AFailedRefreshKeepsTheCacheAsItWas) {
  TokenCache cache;
  std::int64_t now = 0;
  ASSERT_TRUE(cache.get<Refused>(fresh_until(now), [] { return Result(CachedToken{"old", 5}); }));
  now = 6;
  const auto refused =
      cache.get<Refused>(fresh_until(now), [] { return Result(std::unexpected(Refused{"no"})); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().why, "no");
  // The stale token is still there for a rule that takes it.
  EXPECT_EQ(cache
                .get<Refused>([](const CachedToken&) { return true; },
                              [] {
                                return Result(CachedToken{"new", 0});
                              })
                .value(),
            "old");
}

TEST(TokenCache, ACallerThatArrivesDuringARefreshWaitsForItsToken) {
  TokenCache cache;
  // A stale token makes each caller's arrival visible: the rule is asked
  // about it once per caller before anyone refreshes.
  const std::int64_t now = 1;
  std::atomic<int> stale_checks = 0;
  auto is_fresh = [&](const CachedToken& token) {
    if (token.token == "stale") {
      stale_checks.fetch_add(1);
      stale_checks.notify_all();
      return false;
    }
    return now <= token.mark;
  };
  ASSERT_TRUE(cache.get<Refused>(is_fresh, [] { return Result(CachedToken{"stale", 0}); }));
  stale_checks = 0;

  std::atomic<int> refreshes = 0;
  auto refresh = [&]() -> Result {
    const int turn = ++refreshes;
    // The first refresh ends only once the second caller has arrived.
    for (int seen = stale_checks.load(); turn == 1 && seen < 2; seen = stale_checks.load()) {
      stale_checks.wait(seen);
    }
    return CachedToken{"fresh-" + std::to_string(turn), now};
  };
  std::string first;
  std::string second;
  {
    std::jthread a([&] { first = cache.get<Refused>(is_fresh, refresh).value(); });
    stale_checks.wait(0);  // a is refreshing
    std::jthread b([&] { second = cache.get<Refused>(is_fresh, refresh).value(); });
  }
  EXPECT_EQ(refreshes.load(), 1);
  EXPECT_EQ(first, "fresh-1");
  EXPECT_EQ(second, "fresh-1");
}

}  // namespace
}  // namespace auth
