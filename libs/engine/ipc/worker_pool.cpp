#include "engine/ipc/worker_pool.h"

namespace engine::ipc {

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_all();
  workers_.join();
}

void WorkerPool::run(std::move_only_function<void()> task) {
  bool start_worker = false;
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // Idle workers already woken for earlier tasks count as taken.
    start_worker = tasks_.size() > idle_;
  }
  if (start_worker) {
    workers_.spawn([this](std::stop_token) { work(); });
  } else {
    ready_.notify_one();
  }
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    ready_.wait(lock, [&] { return !tasks_.empty() || closing_; });
    --idle_;
    if (tasks_.empty()) return;  // closing, and nothing left to run
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // what the task holds goes before the worker waits
    lock.lock();
    if (idle_ >= max_idle_) return;
  }
}

}  // namespace engine::ipc
