/*
 * Steps back from today to the last complete Saturday, then back whole weeks to the Sunday that
 * opens the range.
 */
#include "popularity/apple_ads/week_range.h"

#include <algorithm>

namespace popularity::apple_ads {

WeekRange complete_weeks_before(std::chrono::sys_days today, std::uint32_t weeks) {
  using std::chrono::days;
  // Sunday encodes as 0. A Wednesday (3) puts last four days earlier, and two weeks put first 13
  // days before last.
  const unsigned since_sunday = std::chrono::weekday(today).c_encoding();
  const std::chrono::sys_days last = today - days(since_sunday + 1);
  return {last - days(7 * std::int64_t{std::max(weeks, 1u)} - 1), last};
}

}  // namespace popularity::apple_ads
