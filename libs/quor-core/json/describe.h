#pragma once

// Descriptions of JSON values as the error texts name them: "null",
// "boolean `true`", "integer `5`", "floating point `2.0`",
// "string \"a\\nb\"", "sequence", "map". They fill the first placeholder of
// the invalid-type and invalid-value texts (error.h).
#include <cstdint>
#include <string>
#include <string_view>

namespace quor_core::json {

std::string describe_bool(bool value);
std::string describe_u64(std::uint64_t value);
std::string describe_i64(std::int64_t value);
std::string describe_f64(double value);
// "string " and the text quoted and escaped as Rust's Debug does: \" \\ \n
// \r \t \0, other control, non-printing and combining characters as \u{hex}.
std::string describe_string(std::string_view text);

inline constexpr std::string_view kDescribeNull = "null";
inline constexpr std::string_view kDescribeSequence = "sequence";
inline constexpr std::string_view kDescribeMap = "map";

}  // namespace quor_core::json
