/*
 * Tests AiPool, which hands out permits up to a capacity and queues callers beyond it. PoolCaller
 * runs acquire on its own jthread, records whether a permit came, and holds it until finish. Tests
 * poll stats() through pool_reaches because waiters change state on other threads. The cases check
 * hand-off of freed slots, order by priority then arrival, leaving the line on a stop request,
 * resize clamping, and shrinking below the current holders.
 */
#include "ai/pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ai {
namespace {

// Waits (generously, for a loaded machine) until the pool reaches a state.
bool pool_reaches(const AiPool& pool, const std::function<bool(const AiPoolStats&)>& state) {
  // A 30 second ceiling tolerates a loaded machine, and polling each millisecond keeps passing
  // tests quick.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!state(pool.stats())) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool waiting_is(const AiPool& pool, unsigned n) {
  return pool_reaches(pool, [n](const AiPoolStats& s) { return s.waiting == n; });
}

// A caller on its own thread that holds its permit until told to let go.
class PoolCaller {
 public:
  // The jthread is the last member, so the mutex, condition variable and flags exist before the
  // thread starts using them.
  PoolCaller(std::shared_ptr<AiPool> pool, std::uint8_t priority,
             std::function<void()> on_start = {})
      : thread_([pool, priority, on_start, this](std::stop_token token) {
          auto permit = pool->acquire(priority, token);
          {
            std::lock_guard lock(mutex_);
            // got_ stays nullopt until acquire returns, so got() tells "still waiting" from
            // "returned with or without a permit".
            got_ = permit.has_value();
          }
          if (!permit) return;
          if (on_start) on_start();
          std::unique_lock lock(mutex_);
          // The permit stays alive in this scope until finish sets done_.
          let_go_.wait(lock, [this] { return done_; });
        }) {}
  // Releasing and joining here lets a test end early without leaving a thread holding a permit.
  ~PoolCaller() { finish(); }

  void finish() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    let_go_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void stop() {
    // The stop request reaches the token given to acquire, which returns empty for a waiter and
    // ends the thread.
    thread_.request_stop();
    thread_.join();
  }
  std::optional<bool> got() {
    std::lock_guard lock(mutex_);
    return got_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable let_go_;
  bool done_ = false;
  std::optional<bool> got_;
  std::jthread thread_;
};

TEST(AiPool, AFreedSlotGoesStraightToTheWaiter) {
  auto pool = AiPool::create();
  auto first = pool->acquire(1, {});
  auto second = pool->acquire(1, {});
  ASSERT_TRUE(first && second);
  PoolCaller third(pool, 1);
  ASSERT_TRUE(waiting_is(*pool, 1));
  EXPECT_EQ(pool->stats(), (AiPoolStats{.capacity = 2, .in_use = 2, .waiting = 1}));

  first.reset();
  // Right after the release, in_use is still 2: the slot went to the waiter instead of becoming
  // free.
  EXPECT_EQ(pool->stats().in_use, 2u);
  ASSERT_TRUE(waiting_is(*pool, 0));
  third.finish();
  EXPECT_EQ(pool->stats().in_use, 1u);
}

TEST(AiPool, ServesByPriorityThenArrival) {
  auto pool = AiPool::create();
  pool->resize(1);
  auto held = pool->acquire(1, {});
  std::mutex order_mutex;
  std::vector<char> order;
  auto starts = [&](char name) {
    return [&, name] {
      std::lock_guard lock(order_mutex);
      order.push_back(name);
    };
  };
  std::vector<std::unique_ptr<PoolCaller>> callers;
  // Priority 1 is expected to be served before 0, and A before C by arrival, giving A, C, B.
  const std::vector<std::pair<char, std::uint8_t>> arrivals = {{'A', 1}, {'B', 0}, {'C', 1}};
  for (const auto& [name, priority] : arrivals) {
    callers.push_back(std::make_unique<PoolCaller>(pool, priority, starts(name)));
    ASSERT_TRUE(waiting_is(*pool, static_cast<unsigned>(callers.size())));
  }
  held.reset();
  // Each caller is finished in the expected order. A caller served out of order would hold the
  // single slot, and the wait would time out.
  for (const char name : {'A', 'C', 'B'}) {
    const auto index = static_cast<std::size_t>(name - 'A');
    ASSERT_TRUE(
        pool_reaches(*pool, [&](const AiPoolStats&) { return callers[index]->got().has_value(); }));
    callers[index]->finish();
  }
  EXPECT_EQ(order, (std::vector<char>{'A', 'C', 'B'}));
}

TEST(AiPool, AStoppedWaiterLeavesTheLine) {
  auto pool = AiPool::create();
  pool->resize(1);
  auto held = pool->acquire(1, {});
  PoolCaller quitter(pool, 1);
  ASSERT_TRUE(waiting_is(*pool, 1));
  PoolCaller next(pool, 1);
  ASSERT_TRUE(waiting_is(*pool, 2));

  quitter.stop();
  EXPECT_EQ(quitter.got(), false);
  EXPECT_EQ(pool->stats(), (AiPoolStats{.capacity = 1, .in_use = 1, .waiting = 1}));
  held.reset();
  ASSERT_TRUE(waiting_is(*pool, 0));
  next.finish();
  EXPECT_EQ(next.got(), true);
  EXPECT_EQ(pool->stats().in_use, 0u);
}

TEST(AiPool, ResizeClampsAndStartsWaitersAtOnce) {
  auto pool = AiPool::create();
  // 0 is raised to 1, and 9 is lowered to 4.
  pool->resize(0);
  EXPECT_EQ(pool->stats().capacity, 1u);
  pool->resize(9);
  EXPECT_EQ(pool->stats().capacity, 4u);

  pool->resize(1);
  auto held = pool->acquire(1, {});
  PoolCaller a(pool, 1);
  PoolCaller b(pool, 1);
  ASSERT_TRUE(waiting_is(*pool, 2));
  // Growing to 3 starts both waiters at once, without any permit being released.
  pool->resize(3);
  ASSERT_TRUE(waiting_is(*pool, 0));
  EXPECT_EQ(pool->stats().in_use, 3u);
}

TEST(AiPool, ShrinkingKeepsHoldersAndHoldsBackNewCalls) {
  auto pool = AiPool::create();
  pool->resize(4);
  std::vector<std::optional<AiPermit>> running;
  for (int i = 0; i < 4; ++i) running.push_back(pool->acquire(1, {}));
  pool->resize(1);
  PoolCaller late(pool, 1);
  ASSERT_TRUE(waiting_is(*pool, 1));
  // Three of four holders leave, but the one remaining still fills the capacity of 1, so late
  // keeps waiting.
  running.resize(1);
  EXPECT_EQ(pool->stats(), (AiPoolStats{.capacity = 1, .in_use = 1, .waiting = 1}));
  running.clear();
  ASSERT_TRUE(waiting_is(*pool, 0));
  EXPECT_EQ(pool->stats().in_use, 1u);
}

}  // namespace
}  // namespace ai
