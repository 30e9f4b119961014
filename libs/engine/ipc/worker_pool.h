#pragma once

// The threads that run bridge requests, shared by every connection and kept
// for the next request once done, so that a request costs no thread start.
// A task never waits for a busy worker: when none is idle a new one starts,
// so a long `wait` or a slow action holds up no other request. Workers
// beyond `max_idle` idle ones end after their task.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "engine/ipc/thread_group.h"

namespace engine::ipc {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t max_idle = 16) : max_idle_(max_idle) {}
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Runs the tasks still queued, then waits for every worker.
  ~WorkerPool();

  void run(std::move_only_function<void()> task);

 private:
  void work();

  const std::size_t max_idle_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::move_only_function<void()>> tasks_;
  std::size_t idle_ = 0;  // workers waiting for a task
  bool closing_ = false;
  ThreadGroup workers_;  // last: its threads end before the members above go
};

}  // namespace engine::ipc
