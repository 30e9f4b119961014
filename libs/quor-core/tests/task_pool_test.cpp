/*
 * Checks TaskPool, which runs tasks on a fixed number of worker threads started through a starter
 * that can be replaced. Tasks that arrive while all workers are busy wait in a queue and still run
 * before the pool is destroyed. If no worker can start, run refuses the task and leaves it
 * untouched with the caller. Once one worker is running, later failed starts only mean the task is
 * queued for it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <latch>
#include <mutex>
#include <vector>

#include "quor-core/threads/start_thread.h"
#include "quor-core/threads/task_pool.h"

namespace quor_core {
namespace {

// A starter that always fails with EAGAIN.
std::expected<std::jthread, ThreadStartError> refuse(ThreadBody) {
  return std::unexpected(ThreadStartError{EAGAIN});
}

TEST(TaskPool, ABurstOfTasksWaitsForTheFixedWorkersAndEveryOneRuns) {
  constexpr int kBlocking = 3;
  constexpr int kMore = 20;
  std::latch all_blocking_started(kBlocking);
  std::latch release(1);
  std::atomic<int> ran = 0;
  {
    TaskPool pool(kBlocking);
    for (int i = 0; i < kBlocking; ++i) {
      ASSERT_TRUE(pool.run([&] {
        all_blocking_started.count_down();
        release.wait();
        ++ran;
      }));
    }
    // Waiting here makes sure all three workers are blocked before the burst is queued.
    all_blocking_started.wait();
    for (int i = 0; i < kMore; ++i) ASSERT_TRUE(pool.run([&] { ++ran; }));
    EXPECT_EQ(pool.workers(), static_cast<std::size_t>(kBlocking));
    release.count_down();
  }  // the pool runs what is queued before it goes
  EXPECT_EQ(ran, kBlocking + kMore);
}

TEST(TaskPool, APoolWhoseWorkersCannotStartRefusesTheTaskAndLeavesItToTheCaller) {
  TaskPool pool(4, refuse);
  bool ran = false;
  TaskPool::Task task = [&] { ran = true; };
  const auto queued = pool.run(std::move(task));
  ASSERT_FALSE(queued);
  EXPECT_EQ(queued.error().message(), "cannot start a thread: Resource temporarily unavailable");
  ASSERT_TRUE(task);  // not taken: the caller may run it itself
  task();
  EXPECT_TRUE(ran);
}

TEST(TaskPool, OnceOneWorkerRunsARefusedStartOnlyQueuesTheTaskForIt) {
  std::atomic<int> starts = 0;
  TaskPool pool(4, [&](ThreadBody body) -> std::expected<std::jthread, ThreadStartError> {
    // Only the first start succeeds, so the pool ends up with one worker.
    if (starts++ > 0) return refuse(std::move(body));
    return start_thread(std::move(body));
  });
  std::mutex mutex;
  std::vector<int> order;
  std::latch done(10);
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(pool.run([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
      done.count_down();
    }));
  }
  done.wait();
  EXPECT_EQ(pool.workers(), 1u);
  EXPECT_EQ(order, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));  // one worker, in turn
}

}  // namespace
}  // namespace quor_core
