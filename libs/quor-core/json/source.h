#pragma once

// Where the record reader takes its values from. One interface, two
// sources: JSON text read as it streams (text_source.h: positions, the
// syntax checks where they fall) and an already parsed tree (tree_source.h:
// no positions). Value readers are written once against it.
//
// The protocol mirrors the reading of one value at a time: peek() tells the
// next value's kind; a scalar is then taken whole, a container entered,
// walked and left. Errors about the value just peeked or taken come from
// error(), errors about a record come from record_error(), so that each
// carries the position a user expects.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/document.h"
#include "quor-core/json/error.h"

namespace quor_core::json {

// How deep containers may nest in JSON text ("recursion limit exceeded"),
// serde_json's limit. A reader may ask for less, never for more: the text
// reader recurses once per level.
inline constexpr std::size_t kMaxNesting = 127;

// A null, boolean, number or string as it was read.
struct Scalar {
  Kind kind = Kind::kNull;
  NumberKind number = NumberKind::kU64;
  bool boolean = false;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
  std::string_view text;  // a string; valid until the source moves on

  static Scalar of_bool(bool value);
  static Scalar of_f64(double value);
  static Scalar of_string(std::string_view value);
};

// A tree's node as a scalar (only the kind of a container).
Scalar scalar_of(ValueRef value);

// "null", "boolean `true`", "integer `5`", "floating point `2.0`",
// "string \"x\"", "sequence", "map" (describe.h).
std::string describe(const Scalar& scalar);
std::string describe(ValueRef value);

class Source {
 public:
  virtual ~Source() = default;

  // The kind of the next value; nothing is consumed.
  virtual std::expected<Kind, JsonError> peek() = 0;
  // Consumes the next value, a scalar by peek().
  virtual std::expected<Scalar, JsonError> take_scalar() = 0;
  // An error about the scalar just taken or the container just peeked.
  virtual JsonError error(std::string text) = 0;

  // Arrays: enter, then next_element() before each element until it says
  // false, then leave. Leaving with elements left over fails.
  virtual std::expected<void, JsonError> enter_array() = 0;
  virtual std::expected<bool, JsonError> next_element() = 0;
  virtual std::expected<void, JsonError> leave_array() = 0;

  // Objects: enter, then next_key() until it says false; after each key,
  // enter_value() and read or skip the value; then leave. `key` stays valid
  // until the next call.
  virtual std::expected<void, JsonError> enter_object() = 0;
  virtual std::expected<bool, JsonError> next_key(std::string_view& key) = 0;
  virtual std::expected<void, JsonError> enter_value() = 0;
  virtual std::expected<void, JsonError> leave_object() = 0;

  // An error about the record being read from the array or object entered
  // last (missing or duplicate field, too few elements).
  virtual JsonError record_error(Kind container, std::string text) = 0;

  // Passes over the next value, whatever it is.
  virtual std::expected<void, JsonError> skip_value() = 0;
  // The next value, whatever it is, as a parsed value (keys unique, the
  // last of a repeated key kept).
  virtual std::expected<void, JsonError> take_any(nlohmann::json& out) = 0;
  // The next value as one of `names` (an enumeration): its index.
  virtual std::expected<std::size_t, JsonError> take_variant(
      std::span<const std::string_view> names) = 0;
};

// The error for a next value of the wrong kind: the value is described (a
// scalar is taken first) and the text says what was `expected`.
JsonError wrong_type(Source& source, Kind kind, std::string_view expected);

}  // namespace quor_core::json
