#pragma once

// What store work needs of the job it runs in: the job's cancellation, and
// the waiting out of a throttling store. The network kit never waits out a
// throttled answer; the job does, on its ladder of pauses, and gives up
// after too many throttled answers in a row. The job context implements it.
#include <expected>
#include <stop_token>

#include "engine/base/api_error.h"

namespace engine {

class ThrottlePauser {
 public:
  virtual ~ThrottlePauser() = default;

  // Fired when the job is stopped.
  virtual std::stop_token stop_token() const = 0;

  // Counts one more throttled answer in a row and waits the pause of that
  // count. Fails with "rate_limited" once the store has throttled past the
  // last pause, and with "cancelled" / "stopped" when the job is stopped
  // during the pause.
  virtual std::expected<void, ApiError> pause_for_throttle(const ApiError& throttled) const = 0;

  // Sets the count of throttled answers in a row back to 0, after a page
  // was fetched or stored.
  virtual void reset_throttle_streak() const = 0;

  bool is_cancelled() const { return stop_token().stop_requested(); }
};

// The error of a job stopped by the user: "cancelled", "stopped".
ApiError cancelled_error();

}  // namespace engine
