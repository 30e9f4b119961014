#pragma once

// The weeks a popularity query covers: whole Sunday-to-Saturday weeks
// ending with the latest Saturday before today, since the current week is
// not complete yet.
#include <chrono>
#include <cstdint>

namespace popularity::apple_ads {

struct WeekRange {
  std::chrono::sys_days first;  // a Sunday
  std::chrono::sys_days last;   // a Saturday
};

// `weeks` of 0 counts as 1.
WeekRange complete_weeks_before(std::chrono::sys_days today, std::uint32_t weeks);

}  // namespace popularity::apple_ads
