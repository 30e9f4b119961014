#include "quor-core/clock.h"

#include "quor-core/time.h"

namespace quor_core {

std::int64_t Clock::now_millis() const { return to_unix_millis(now()); }

const SystemClock& SystemClock::instance() {
  static const SystemClock clock;
  return clock;
}

TimePoint ManualClock::now() const { return from_unix_millis(millis_.load()); }

}  // namespace quor_core
