#pragma once

// The JSON reader's error and the builders of its texts. The texts follow
// the wording of serde_json, which stored files, peers and the page already
// show to users; every reader of the system builds its messages from these
// so that one wording holds everywhere.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quor_core::json {

struct JsonError {
  std::string text;
  // 1-based line and 0-based byte column of the fault; 0 when the input had
  // no text positions (an already parsed value).
  std::size_t line = 0;
  std::size_t column = 0;

  // The text, followed by " at line L column C" when the position is known.
  std::string message() const;

  friend bool operator==(const JsonError&, const JsonError&) = default;
};

// "invalid type: {unexpected}, expected {expected}"
std::string invalid_type(std::string_view unexpected, std::string_view expected);
// "invalid value: {unexpected}, expected {expected}"
std::string invalid_value(std::string_view unexpected, std::string_view expected);
// "invalid length {length}, expected {expected}"
std::string invalid_length(std::size_t length, std::string_view expected);
// "missing field `key`"
std::string missing_field(std::string_view key);
// "duplicate field `key`"
std::string duplicate_field(std::string_view key);
// "unknown field `key`, expected `a` or `b`" (or "there are no fields")
std::string unknown_field(std::string_view key, std::span<const std::string_view> keys);
// "unknown variant `name`, expected `a` or `b`" (or "there are no variants")
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);
// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names);
// "{record} with N elements", "{record} with 1 element": what an array form
// of a record that ran out early was expected to hold.
std::string with_elements(std::string_view record, std::size_t count);
// "N elements in sequence", "1 element in sequence": what a parsed array
// with surplus elements was expected to hold.
std::string elements_in_sequence(std::size_t count);

}  // namespace quor_core::json
