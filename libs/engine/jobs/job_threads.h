#pragma once

// The threads of the running jobs, one per job. A job counts as running
// from its spawn until its slot is released (its guard does so before the
// last events are sent); the thread ends a moment later and is joined by
// the next reap. At shutdown the jobs get a bounded time to end; a job
// still running then is left to finish alone (it owns what it uses).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "quor-core/threads/start_thread.h"

namespace engine::jobs {

class JobThreads {
 public:
  // One running job's share of the parallel limit.
  class Slot;

  JobThreads() = default;
  JobThreads(const JobThreads&) = delete;
  JobThreads& operator=(const JobThreads&) = delete;
  ~JobThreads();  // join_all with no wait

  // Jobs spawned and not yet released.
  std::size_t running() const;

  // Runs `job` on a thread of its own; its slot is released when `job`
  // releases it, or at the latest when `job` returns. Fails, running
  // nothing, when the thread cannot start.
  std::expected<void, quor_core::ThreadStartError> spawn(std::function<void(Slot&)> job);

  // Joins the threads whose job has returned.
  void reap();

  // Waits at most `bound` for every job's thread to end, then joins the
  // threads that have ended and detaches the others. Called by the
  // spawning thread, or once that thread is gone.
  void join_all(std::chrono::nanoseconds bound);

 private:
  struct Count {
    std::mutex mutex;
    std::condition_variable changed;  // a slot released or a thread ended
    std::size_t running = 0;
  };
  struct Worker {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };

  std::shared_ptr<Count> count_ = std::make_shared<Count>();
  std::vector<Worker> workers_;  // touched by the spawning thread only
};

class JobThreads::Slot {
 public:
  explicit Slot(std::shared_ptr<Count> count) : count_(std::move(count)) {}
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  ~Slot() { release(); }

  // Gives the share back; later calls do nothing.
  void release();

 private:
  std::shared_ptr<Count> count_;
};

}  // namespace engine::jobs
