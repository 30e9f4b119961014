/*
 * Converts between TimePoint, Unix milliseconds, calendar days and RFC 3339 text, using the date
 * library for formatting and parsing and the C library for the local zone. Day texts are
 * YYYY-MM-DD in UTC. parse_day refuses days a nanosecond TimePoint cannot hold, and shift_day
 * builds on it.
 */
#include "quor-core/time.h"

#include <date/date.h>
#include <fmt/format.h>

#include <time.h>

#include <sstream>

namespace quor_core {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

std::int64_t to_unix_millis(TimePoint t) {
  return std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count();
}

TimePoint from_unix_millis(std::int64_t millis) {
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(milliseconds(millis)));
}

std::string day_text(TimePoint t) {
  // Flooring puts any instant before midnight UTC in that day, including instants before 1970.
  const auto day = date::floor<date::days>(t);
  return date::format("%F", date::year_month_day(day));
}

std::chrono::year_month_day utc_day(TimePoint t) {
  return std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(t));
}

std::chrono::year_month_day local_day(TimePoint t) {
  // localtime_r does not look at TZ again by itself; tzset does, so a
  // changed zone (a laptop that travelled) counts from the next call.
  ::tzset();
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
  std::tm local{};
  // When the local conversion fails, the UTC day is returned instead.
  if (!::localtime_r(&seconds, &local)) return utc_day(t);
  return std::chrono::year_month_day(std::chrono::year(local.tm_year + 1900),
                                     std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                     std::chrono::day(static_cast<unsigned>(local.tm_mday)));
}

std::optional<TimePoint> parse_day(std::string_view day) {
  // Only exactly ten characters pass, so forms with a one-digit month or day are refused before
  // parsing.
  if (day.size() != 10) return std::nullopt;
  std::istringstream in{std::string(day)};
  date::sys_days parsed;
  in >> date::parse("%F", parsed);
  if (in.fail()) return std::nullopt;
  // A TimePoint counts nanoseconds, so it holds the years 1678 to 2261 only;
  // a day outside them (a file's "0025-03-01") is no day it can stand for.
  constexpr auto kFirst = std::chrono::ceil<std::chrono::days>(TimePoint::min());
  constexpr auto kLast = std::chrono::floor<std::chrono::days>(TimePoint::max());
  if (parsed < kFirst || parsed > kLast) return std::nullopt;
  return TimePoint(parsed);
}

std::optional<std::string> shift_day(std::string_view day, int days_back) {
  const auto parsed = parse_day(day);
  if (!parsed) return std::nullopt;
  // A negative days_back moves the day forward.
  return day_text(*parsed - date::days(days_back));
}

std::string rfc3339_seconds(TimePoint t) {
  return date::format("%FT%TZ", date::floor<std::chrono::seconds>(t));
}

std::string rfc3339_compact(TimePoint t) {
  const auto secs = date::floor<std::chrono::seconds>(t);
  // frac is the sub-second part, from 0 to 999999999 nanoseconds.
  const auto frac = std::chrono::duration_cast<nanoseconds>(t - secs).count();
  std::string out = date::format("%FT%T", secs);
  if (frac != 0) {
    // Padded to nine digits, then trailing zeros dropped: 500000000 ns gives ".5", and 1500 ns
    // gives ".0000015".
    std::string digits = fmt::format("{:09d}", frac);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }
  out += 'Z';
  return out;
}

std::optional<TimePoint> parse_rfc3339(std::string_view text) {
  // date::parse's %Ez accepts "+hh:mm"; "Z" is handled separately.
  std::string s(text);
  // Twenty characters is the shortest form with seconds and a "Z".
  if (s.size() < 20) return std::nullopt;
  const char last = s.back();
  std::istringstream in(s);
  date::sys_time<nanoseconds> parsed;
  if (last == 'Z' || last == 'z') {
    // The trailing Z is cut off and the rest is parsed as UTC.
    in.str(s.substr(0, s.size() - 1));
    in >> date::parse("%FT%T", parsed);
  } else {
    in >> date::parse("%FT%T%Ez", parsed);
  }
  if (in.fail()) return std::nullopt;
  // Any characters left after the parse make the whole text invalid.
  if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return std::chrono::time_point_cast<TimePoint::duration>(parsed);
}

}  // namespace quor_core
