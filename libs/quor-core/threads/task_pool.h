#pragma once

// A fixed number of worker threads and a queue of tasks for them. Workers
// start as the work first needs them, up to the number given, and then
// stay for the next task, so a task costs no thread start and a burst of
// work costs no more threads than the pool's size: past that, tasks wait
// in the queue. A worker that cannot start is not fatal: the task waits
// for the workers already there, and only a pool without any worker
// refuses it.
//
//   quor_core::TaskPool pool(8);
//   if (auto queued = pool.run([&] { serve(request); }); !queued) refuse(queued.error());
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "quor-core/threads/start_thread.h"

namespace quor_core {

class TaskPool {
 public:
  using Task = std::move_only_function<void()>;

  explicit TaskPool(std::size_t max_workers, ThreadStarter start = start_thread);
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;
  // Runs the tasks still queued, then waits for every worker.
  ~TaskPool();

  // Queues `task`, starting a worker when none is free and the pool is not
  // full. Fails only when the pool has no worker and none could start;
  // `task` is then left as it was, for the caller to run or drop.
  std::expected<void, ThreadStartError> run(Task&& task);

  std::size_t max_workers() const { return max_workers_; }

  // Workers started so far.
  std::size_t workers() const;

 private:
  void work();

  const std::size_t max_workers_;
  const ThreadStarter start_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> tasks_;
  std::size_t idle_ = 0;  // workers waiting for a task
  bool closing_ = false;
  std::vector<std::jthread> workers_;  // under mutex_
};

}  // namespace quor_core
