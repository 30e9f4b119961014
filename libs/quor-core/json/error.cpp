/*
 * Formats the reader's error texts with fmt. unknown_field and unknown_variant build their list of
 * expected names with one_of. JsonError::message adds a position only when one is known.
 */
#include "quor-core/json/error.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace quor_core::json {

std::string JsonError::message() const {
  // A line of 0 marks a value with no text positions.
  if (line == 0) return text;
  return fmt::format("{} at line {} column {}", text, line, column);
}

std::string invalid_type(std::string_view unexpected, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", unexpected, expected);
}

std::string invalid_value(std::string_view unexpected, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", unexpected, expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string missing_field(std::string_view key) {
  return fmt::format("missing field `{}`", key);
}

std::string duplicate_field(std::string_view key) {
  return fmt::format("duplicate field `{}`", key);
}

std::string unknown_field(std::string_view key, std::span<const std::string_view> keys) {
  // An empty list gets its own wording rather than "expected" followed by the empty string that
  // one_of returns.
  if (keys.empty()) return fmt::format("unknown field `{}`, there are no fields", key);
  return fmt::format("unknown field `{}`, expected {}", key, one_of(keys));
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  if (names.empty()) return fmt::format("unknown variant `{}`, there are no variants", name);
  return fmt::format("unknown variant `{}`, expected {}", name, one_of(names));
}

std::string one_of(std::span<const std::string_view> names) {
  // Three names {a,b,c} join as a`, `b`, `c, and the format wraps that in backticks: "one of `a`,
  // `b`, `c`".
  switch (names.size()) {
    case 0:
      return "";
    case 1:
      return fmt::format("`{}`", names[0]);
    case 2:
      return fmt::format("`{}` or `{}`", names[0], names[1]);
    default:
      return fmt::format("one of `{}`", fmt::join(names, "`, `"));
  }
}

std::string with_elements(std::string_view record, std::size_t count) {
  // 1 takes the singular: ("struct Band", 2) gives "struct Band with 2 elements".
  return fmt::format("{} with {} element{}", record, count, count == 1 ? "" : "s");
}

std::string elements_in_sequence(std::size_t count) {
  // (1) gives "1 element in sequence".
  return fmt::format("{} element{} in sequence", count, count == 1 ? "" : "s");
}

}  // namespace quor_core::json
