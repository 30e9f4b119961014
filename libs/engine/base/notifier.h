#pragma once

// A wake-up call for one sleeping loop (the job pump): notify() wakes the
// waiter, or, when nobody waits, leaves one permit that the next wait takes
// at once. Several notifications before a wait count once.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace engine {

class Notifier {
 public:
  void notify();

  // Returns true when woken by a notification (taking the permit), false
  // when `timeout` passed or `stop` fired first.
  bool wait_for(std::chrono::nanoseconds timeout, std::stop_token stop = {});

 private:
  std::mutex mutex_;
  std::condition_variable_any woken_;
  bool permit_ = false;
};

}  // namespace engine
