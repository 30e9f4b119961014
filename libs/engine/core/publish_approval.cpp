#include "engine/core/publish_approval.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/engine.h"

namespace engine {

std::expected<void, ApiError> await_publish_approval(const Engine& engine,
                                                     const PublishSummary& summary,
                                                     std::stop_token stop) {
  std::stop_source withdraw;
  const std::stop_callback caller_gone(stop, [&withdraw] { withdraw.request_stop(); });
  std::atomic<bool> timed_out = false;
  PublishAnswer answer = PublishAnswer::Refused;
  {
    // The timer withdraws the question when the time is up; the answer
    // ends the timer.
    // A time-out past the clock's end is no timer.
    const auto asked = std::chrono::steady_clock::now();
    const std::chrono::milliseconds timeout = engine.config().publish_confirm_timeout;
    const bool bounded = timeout < std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::time_point::max() - asked);
    std::jthread timer([&](std::stop_token answered) {
      std::mutex mutex;
      std::condition_variable_any wake;
      std::unique_lock lock(mutex);
      const auto never = [] { return false; };
      if (!bounded) {
        wake.wait(lock, answered, never);
        return;
      }
      if (!wake.wait_until(lock, answered, asked + timeout, never) && !answered.stop_requested()) {
        timed_out = true;
        withdraw.request_stop();
      }
    });
    answer = engine.host().confirm_publish(summary, withdraw.get_token());
  }
  if (stop.stop_requested() && !timed_out) {
    return std::unexpected(ApiError(ErrorCode::Cancelled, "stopped"));
  }
  if (answer == PublishAnswer::Approved && !timed_out) return {};
  if (answer == PublishAnswer::TimedOut || timed_out) {
    return std::unexpected(
        ApiError(ErrorCode::NotApproved,
                 "publish confirmation timed out in the app; nothing was published"));
  }
  return std::unexpected(
      ApiError(ErrorCode::NotApproved, "the user did not approve this publish in the app"));
}

}  // namespace engine
