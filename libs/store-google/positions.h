#pragma once

// Positional reading of Play data blocks, which are nested JSON arrays
// addressed by index ("A[51][2][1]"). A position that is missing, or holds a
// value of another type, reads as nothing.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "quor-core/json/document.h"

namespace store_google::positions {

using quor_core::json::ValueRef;
using Path = std::initializer_list<std::size_t>;

// The value at `path` below `value`; every step must be an array index.
std::optional<ValueRef> at(ValueRef value, Path path);

// The array at `path` when it holds at least `count` elements.
std::optional<ValueRef> array_at(ValueRef value, Path path, std::size_t count = 0);

// True when `value` is a non-empty array whose first element is a string.
bool starts_with_string(ValueRef value);

// The last value under `key` of an object (a repeated key: the last one
// counts, as in a map).
std::optional<ValueRef> member(ValueRef object, std::string_view key);

// A string that is not empty once trimmed of white space, trimmed.
std::optional<std::string> text_of(ValueRef value);
std::optional<std::string> text_at(ValueRef value, Path path);

// Any number, as a 32-bit float.
std::optional<float> float_at(ValueRef value, Path path);

// A number as a count: unsigned integers as they are, any other number
// converted with saturation (negative and not-a-number give 0).
std::optional<std::uint64_t> count_of(ValueRef value);
std::optional<std::uint64_t> count_at(ValueRef value, Path path);

}  // namespace store_google::positions
