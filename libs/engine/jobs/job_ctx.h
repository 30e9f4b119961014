#pragma once

// The context a running job's workflow works through: it reports progress
// into the job's row and to every listener, learns that the job was
// stopped, and sits out store throttling with growing pauses. Copies share
// the stop token and the throttle count.
#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "engine/base/api_error.h"
#include "engine/base/throttle_pauser.h"
#include "engine/core/engine.h"

namespace engine::jobs {

// The pause after the 1st … 6th throttle in a row, in minutes, before the
// engine's throttle pause scale; the 7th gives up.
inline constexpr std::array<int, 6> kThrottlePauseMinutes = {1, 2, 5, 10, 15, 30};

class JobCtx final : public ThrottlePauser {
 public:
  // `job_id` 0 is a context of no job row: progress is written nowhere.
  JobCtx(std::shared_ptr<const Engine> engine, std::stop_token stop, std::int64_t job_id);

  const Engine& engine() const { return *engine_; }
  std::int64_t job_id() const { return job_id_; }
  // Fires when the user stops the job or the program exits.
  std::stop_token stop_token() const override { return stop_; }

  // Writes done, total (raised to done) and the note (none clears it) into
  // the running job's row and sends its view. Fails with cancelled_error()
  // once the job is stopped (nothing written), with conflict "job <id> is
  // <state>" when the row is no longer running, not_found when it is gone.
  std::expected<void, ApiError> report_progress(std::uint32_t done, std::uint32_t total,
                                                std::optional<std::string> message) const;

  // Called with the store's rate-limit error: pauses the job for the next
  // step of kThrottlePauseMinutes (times the scale), shown as "Paused until
  // HH:MM" (UTC) and as the view's pausedUntil, then returns so the caller
  // retries. The 7th throttle in a row fails at once with rate_limited
  // "The store keeps throttling requests: <error>"; a stop ends the pause
  // early with cancelled_error().
  std::expected<void, ApiError> pause_for_throttle(const ApiError& throttled) const override;

  // After a store answer that was not throttled: the next throttle pauses
  // for the shortest time again.
  void reset_throttle_streak() const override { throttles_->store(0); }

 private:
  void show_pause(const std::string& note) const;

  std::shared_ptr<const Engine> engine_;
  std::stop_token stop_;
  std::shared_ptr<std::atomic<std::uint32_t>> throttles_;
  std::int64_t job_id_;
};

}  // namespace engine::jobs
