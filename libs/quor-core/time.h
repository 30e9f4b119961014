#pragma once

// Time forms of the system: Unix milliseconds (stored), "YYYY-MM-DD" UTC
// days (compared as text) and RFC 3339 UTC texts (API records, settings).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quor_core {

using TimePoint = std::chrono::system_clock::time_point;

std::int64_t to_unix_millis(TimePoint t);
TimePoint from_unix_millis(std::int64_t millis);

// The UTC calendar day of `t`, "YYYY-MM-DD".
std::string day_text(TimePoint t);
// The same day as a date (times before 1970 included: the day is the
// floor, not the truncation).
std::chrono::year_month_day utc_day(TimePoint t);
// The calendar day of `t` in the system's time zone (TZ, else the system's
// setting, read anew on every call), as a date.
std::chrono::year_month_day local_day(TimePoint t);
// The day `days` before (negative: after) the given "YYYY-MM-DD" day;
// nothing when the text is not a valid day.
std::optional<std::string> shift_day(std::string_view day, int days_back);
// Parses "YYYY-MM-DD" to midnight UTC of that day.
std::optional<TimePoint> parse_day(std::string_view day);

// RFC 3339 in UTC with whole seconds and "Z": "2026-12-13T10:00:00Z".
std::string rfc3339_seconds(TimePoint t);
// RFC 3339 in UTC with a fraction of the second only when it is not zero
// (trailing zeros dropped): "2026-12-13T10:00:00.25Z".
std::string rfc3339_compact(TimePoint t);
// Reads an RFC 3339 date-time (any offset, optional fraction); nothing when
// the text is not one.
std::optional<TimePoint> parse_rfc3339(std::string_view text);

}  // namespace quor_core
