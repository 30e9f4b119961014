#pragma once

// Threads started one by one as work arrives (a bridge connection, a
// worker of the request pool), each ending on its own. The group joins the finished ones as
// new ones start, and all of them on request_stop_and_join or destruction.
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace engine::ipc {

class ThreadGroup {
 public:
  ThreadGroup() = default;
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;
  ~ThreadGroup() { request_stop_and_join(); }

  // Runs `body` on a new thread with the group's stop token.
  void spawn(std::move_only_function<void(std::stop_token)> body);

  // Asks every thread, and any started later, to stop; returns at once.
  void request_stop() { stop_.request_stop(); }

  // Waits for every thread, without asking them to stop.
  void join();

  void request_stop_and_join() {
    request_stop();
    join();
  }

 private:
  struct Task {
    std::shared_ptr<std::atomic<bool>> done;
    std::thread thread;
  };

  std::stop_source stop_;
  std::mutex mutex_;
  std::list<Task> tasks_;
};

}  // namespace engine::ipc
