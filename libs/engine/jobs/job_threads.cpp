/*
 * Runs each job on its own thread, sharing with it a mutex-guarded count of running jobs and a
 * per-worker ended flag. spawn raises the count before the thread starts, the job's Slot lowers it
 * once, and the thread then sets its flag. reap and join_all join only flagged threads, and
 * join_all detaches the rest.
 */
#include "engine/jobs/job_threads.h"

#include <algorithm>

namespace engine::jobs {

void JobThreads::Slot::release() {
  if (!count_) return;
  {
    std::lock_guard lock(count_->mutex);
    --count_->running;
  }
  count_->changed.notify_all();
  count_.reset();
}

JobThreads::~JobThreads() {
  join_all(std::chrono::nanoseconds::zero());
}

std::size_t JobThreads::running() const {
  std::lock_guard lock(count_->mutex);
  return count_->running;
}

std::expected<void, quor_core::ThreadStartError> JobThreads::spawn(std::function<void(Slot&)> job) {
  {
    std::lock_guard lock(count_->mutex);
    ++count_->running;
  }
  auto ended = std::make_shared<std::atomic<bool>>(false);
  auto thread =
      quor_core::start_thread([count = count_, job = std::move(job), ended](std::stop_token) {
        {
          Slot slot(count);
          job(slot);
        }
        {
          std::lock_guard lock(count->mutex);
          // Stored under the mutex so that join_all's predicate, which is checked under the same
          // mutex, cannot miss the notify below.
          ended->store(true);
        }
        count->changed.notify_all();
      });
  if (!thread) {
    // A failed start gives back the share taken above through a temporary Slot, so running() does
    // not stay one too high.
    Slot(count_).release();  // the share taken above
    return std::unexpected(thread.error());
  }
  workers_.push_back(Worker{*std::move(thread), std::move(ended)});
  return {};
}

void JobThreads::reap() {
  std::erase_if(workers_, [](Worker& worker) {
    if (!worker.ended->load()) return false;
    worker.thread.join();
    return true;
  });
}

void JobThreads::join_all(std::chrono::nanoseconds bound) {
  {
    std::unique_lock lock(count_->mutex);
    count_->changed.wait_for(lock, bound, [&] {
      return std::ranges::all_of(workers_, [](const Worker& w) { return w.ended->load(); });
    });
  }
  reap();
  for (Worker& worker : workers_) worker.thread.detach();
  workers_.clear();
}

}  // namespace engine::jobs
