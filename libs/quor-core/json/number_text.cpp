#include "quor-core/json/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace quor_core::json {
namespace {

// The shortest round-trip digits of a value: value = digits × 10^(point -
// digits.size()), so `point` is where the decimal point goes.
struct Shortest {
  std::string digits;
  int point = 0;
};

template <typename Float>
Shortest shortest(Float value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view text(buf, res.ptr);  // "d.ddde±XX", sign stripped by caller
  const auto e = text.find('e');
  Shortest out;
  for (char c : text.substr(0, e)) {
    if (c != '.') out.digits.push_back(c);
  }
  out.point = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
  return out;
}

// Lays the digits out as serde_json does: plain notation while the point
// stays within `max_point` digits of the start (whole numbers get ".0") or
// within `min_point` zeros after it; exponent notation otherwise.
std::string layout(bool negative, const Shortest& s, int max_point, int min_point) {
  const int length = static_cast<int>(s.digits.size());
  const int point = s.point;
  std::string out = negative ? "-" : "";
  if (point >= length && point <= max_point) {
    out += s.digits;
    out.append(static_cast<std::size_t>(point - length), '0');
    out += ".0";
  } else if (point > 0 && point <= max_point) {
    out += s.digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += s.digits.substr(static_cast<std::size_t>(point));
  } else if (point > min_point && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += s.digits;
  } else {
    out += s.digits[0];
    if (length > 1) {
      out += '.';
      out += s.digits.substr(1);
    }
    out += 'e';
    out += std::to_string(point - 1);
  }
  return out;
}

template <typename Float>
std::string float_text(Float value, int max_point, int min_point) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  return layout(std::signbit(value), shortest(std::fabs(value)), max_point, min_point);
}

}  // namespace

std::string f64_text(double value) {
  return float_text(value, 16, -5);
}

std::string f32_text(float value) {
  return float_text(value, 13, -6);
}

double widen_f32(float value) {
  if (!std::isfinite(value)) return value;
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  double wide = 0;
  std::from_chars(buf, res.ptr, wide);
  return wide;
}

double round_to_tenth(double value) {
  const double rounded = std::round(value * 10) / 10;
  return rounded == 0 ? 0.0 : rounded;
}

}  // namespace quor_core::json
