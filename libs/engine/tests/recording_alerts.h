/*
 * Records each summary call under one mutex and answers it with the stored answer. answer_with
 * changes the answer for later calls, and wait_for_call lets a test block until some call has
 * landed.
 */
#pragma once

// An alert sender that records what it is handed and answers as told.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/alert_sender.h"

namespace engine::testing {

class RecordingAlerts final : public AlertSender {
 public:
  struct Call {
    std::string title;
    std::vector<AlertLine> lines;
  };

  std::expected<void, ApiError> send_alert_summary(std::string_view title,
                                                   std::span<const AlertLine> alerts) override {
    std::lock_guard lock(mutex_);
    // The span is copied into owned lines, so a record outlives the caller's alerts.
    calls_.push_back({std::string(title), {alerts.begin(), alerts.end()}});
    sent_.notify_all();
    return answer_;
  }

  void answer_with(std::expected<void, ApiError> answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }

  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  void forget_calls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

  // Whether a call came within `patience`.
  bool wait_for_call(std::chrono::seconds patience) {
    std::unique_lock lock(mutex_);
    return sent_.wait_for(lock, patience, [this] { return !calls_.empty(); });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable sent_;
  std::vector<Call> calls_;
  // Default-constructed to success until answer_with sets another answer.
  std::expected<void, ApiError> answer_;
};

}  // namespace engine::testing
