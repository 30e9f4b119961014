/*
 * Runs each spawned body on its own thread and sets a shared flag when the body returns; spawn
 * joins the flagged threads it finds, and join drains the list until it stays empty.
 */
#include "engine/ipc/thread_group.h"

namespace engine::ipc {

void ThreadGroup::spawn(std::move_only_function<void(std::stop_token)> body) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([body = std::move(body), stop = stop_.get_token(), done]() mutable {
    body(stop);
    done->store(true);
  });
  std::list<Task> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = tasks_.begin(); it != tasks_.end();) {
      auto next = std::next(it);
      // Finished tasks are moved out under the lock and joined after it, so a join never blocks
      // other spawns.
      if (it->done->load()) finished.splice(finished.end(), tasks_, it);
      it = next;
    }
    tasks_.push_back(Task{std::move(done), std::move(thread)});
  }
  for (Task& task : finished) task.thread.join();
}

void ThreadGroup::join() {
  while (true) {
    std::list<Task> tasks;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      tasks.swap(tasks_);
    }
    for (Task& task : tasks) task.thread.join();
  }
}

}  // namespace engine::ipc
