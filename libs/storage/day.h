#pragma once

// Calendar days, stored and bound as "YYYY-MM-DD" text, which orders like the
// dates it names.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "storage/error.h"
#include "storage/row.h"

namespace storage {

using Day = std::chrono::year_month_day;

// "%Y-%m-%d": four-digit years for the years 0 to 9999.
std::string format_day(Day day);
// A valid date written exactly as "YYYY-MM-DD", or nothing.
std::optional<Day> parse_day_column(std::string_view text);
// The day text of a column, or a Database conversion error naming it.
std::expected<Day, StorageError> read_day_column(const Row& row, int column);

// The day `count` days before `day`, or the earliest day of the calendar
// when that lies beyond it (its text sorts before every stored day).
Day days_before(std::chrono::sys_days day, std::uint32_t count);

}  // namespace storage
