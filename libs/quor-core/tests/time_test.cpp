#include <gtest/gtest.h>

#include <chrono>

#include "quor-core/time.h"

namespace quor_core {
namespace {

using namespace std::chrono;

TEST(UtcDay, IsTheCalendarDayOfTheInstantInUtc) {
  struct Case {
    std::int64_t millis;
    year_month_day day;
  };
  const Case cases[] = {
      {0, 1970y / January / 1},
      {86'399'999, 1970y / January / 1},  // the day's last millisecond
      {86'400'000, 1970y / January / 2},
      {-1, 1969y / December / 31},             // before the epoch the day rounds down
      {1'709'251'200'000, 2024y / March / 1},  // after a leap day
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utc_day(from_unix_millis(c.millis)), c.day) << c.millis;
  }
}

}  // namespace
}  // namespace quor_core
