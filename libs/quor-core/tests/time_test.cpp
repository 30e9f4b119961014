#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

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

TEST(ParseDay, TakesOnlyDaysAnInstantCanHold) {
  EXPECT_EQ(parse_day("2024-03-01"), from_unix_millis(1'709'251'200'000));
  EXPECT_EQ(parse_day("1970-01-01"), from_unix_millis(0));
  // An instant counts nanoseconds: it reaches from 1677-09-21 to 2262-04-11.
  for (const char* outside : {"0025-03-01", "1677-09-21", "2262-04-12", "9999-12-31"}) {
    EXPECT_EQ(parse_day(outside), std::nullopt) << outside;
  }
  EXPECT_TRUE(parse_day("1677-09-22").has_value());
  EXPECT_TRUE(parse_day("2262-04-11").has_value());
  EXPECT_EQ(parse_day("2024-3-1"), std::nullopt);
}

// Sets TZ for the test and puts the old value back.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
  }
  ~ZoneForTest() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(LocalDay, IsTheCalendarDayInTheZoneOfTheMoment) {
  struct Case {
    const char* zone;  // POSIX form: the offset is west of UTC
    std::int64_t millis;
    year_month_day day;
  };
  const Case cases[] = {
      {"UTC0", 1'740'830'400'000, 2025y / March / 1},        // 2025-03-01T12:00Z
      {"XXX-14", 1'740'830'400'000, 2025y / March / 2},      // already tomorrow at UTC+14
      {"XXX+10", 1'740'805'200'000, 2025y / February / 28},  // 05:00Z is yesterday at UTC-10
  };
  for (const Case& c : cases) {
    const ZoneForTest zone(c.zone);
    EXPECT_EQ(local_day(from_unix_millis(c.millis)), c.day) << c.zone;
  }
}

}  // namespace
}  // namespace quor_core
