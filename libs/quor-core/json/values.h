#pragma once

// Readers of the plain value types, each taking the next value of a source.
// The expected parts of their type errors are serde's: "a string",
// "a boolean", "u8" … "u64", "i8" … "i64", "f32", "f64".
#include <cstdint>
#include <expected>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/source.h"

namespace quor_core::json {

std::expected<std::string, JsonError> read_string(Source& source);
std::expected<bool, JsonError> read_bool(Source& source);
// An integer from 0 to `max`; `name` is the type's name, such as "u32".
std::expected<std::uint64_t, JsonError> read_unsigned(Source& source, std::uint64_t max,
                                                      std::string_view name);
// An integer from `min` to `max`; `name` is the type's name, such as "i64".
std::expected<std::int64_t, JsonError> read_signed(Source& source, std::int64_t min,
                                                   std::int64_t max, std::string_view name);
// Any number, as a double.
std::expected<double, JsonError> read_f64(Source& source);
// Any number, as the nearest float (beyond the float range: infinity).
std::expected<float, JsonError> read_f32(Source& source);
// Any value, as a parsed value.
std::expected<void, JsonError> read_any(Source& source, nlohmann::json& out);
// One of `names`: the index of the name.
std::expected<std::size_t, JsonError> read_variant(Source& source,
                                                   std::span<const std::string_view> names);

// "u8", "i32" and so on: the name type errors give an integer type.
template <typename Int>
constexpr std::string_view integer_name() {
  constexpr bool kSigned = std::is_signed_v<Int>;
  switch (sizeof(Int)) {
    case 1:
      return kSigned ? "i8" : "u8";
    case 2:
      return kSigned ? "i16" : "u16";
    case 4:
      return kSigned ? "i32" : "u32";
    default:
      return kSigned ? "i64" : "u64";
  }
}

}  // namespace quor_core::json
