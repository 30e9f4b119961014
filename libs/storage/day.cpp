/*
 * Converts between year_month_day and the fixed "YYYY-MM-DD" column text, checking both the text's
 * shape and the calendar. Day arithmetic is clamped at the earliest day the calendar holds.
 */
#include "storage/day.h"

#include <fmt/format.h>

#include <charconv>

#include "quor-core/try.h"

namespace storage {
namespace {

// The unsigned decimal number of exactly text.size() digits.
std::optional<unsigned> digits(std::string_view text) {
  // For an unsigned value, from_chars accepts neither sign nor spaces, and `ptr != end` rejects
  // any trailing text.
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

// Years are zero-padded to four digits, so year 5 becomes "0005".
std::string format_day(Day day) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()),
                     static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
}

std::optional<Day> parse_day_column(std::string_view text) {
  // "2026-2-13" fails on length. "2026-02-30" passes the shape check here but fails ok() below.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = digits(text.substr(0, 4));
  const auto month = digits(text.substr(5, 2));
  const auto day = digits(text.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  const Day date{std::chrono::year(static_cast<int>(*year)), std::chrono::month(*month),
                 std::chrono::day(*day)};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::expected<Day, StorageError> read_day_column(const Row& row, int column) {
  const std::string text = TRY(row.get<std::string>(column));
  if (auto day = parse_day_column(text)) return *day;
  return std::unexpected(Row::conversion_error(column, fmt::format("invalid day '{}'", text)));
}

Day days_before(std::chrono::sys_days day, std::uint32_t count) {
  using std::chrono::sys_days;
  // If `count` reaches past January 1 of the earliest year, the result is that day, so subtracting
  // never leaves the calendar's range.
  constexpr sys_days kEarliest{std::chrono::year::min() / std::chrono::January / 1};
  const std::chrono::days back(count);
  return Day(day - kEarliest < back ? kEarliest : day - back);
}

}  // namespace storage
