#include "quor-core/threads/task_pool.h"

namespace quor_core {

TaskPool::TaskPool(std::size_t max_workers, ThreadStarter start)
    : max_workers_(max_workers == 0 ? 1 : max_workers), start_(std::move(start)) {}

TaskPool::~TaskPool() {
  std::vector<std::jthread> workers;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    workers.swap(workers_);
  }
  ready_.notify_all();
  for (std::jthread& worker : workers) worker.join();
}

std::size_t TaskPool::workers() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

std::expected<void, ThreadStartError> TaskPool::run(Task&& task) {
  std::unique_lock lock(mutex_);
  // Idle workers already woken for queued tasks count as taken.
  if (tasks_.size() >= idle_ && workers_.size() < max_workers_) {
    // Started under the lock, so two callers cannot both take the last
    // place; the new worker waits for the lock before it looks for work.
    auto worker = start_([this](std::stop_token) { work(); });
    if (worker) {
      workers_.push_back(*std::move(worker));
    } else if (workers_.empty()) {
      return std::unexpected(worker.error());
    }
  }
  tasks_.push_back(std::move(task));
  lock.unlock();
  ready_.notify_one();
  return {};
}

void TaskPool::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    ready_.wait(lock, [&] { return !tasks_.empty() || closing_; });
    --idle_;
    if (tasks_.empty()) return;  // closing, and nothing left to run
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // what the task holds goes before the worker waits again
    lock.lock();
  }
}

}  // namespace quor_core
