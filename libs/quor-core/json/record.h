#pragma once

// The record reader: the one way this system reads a record from JSON.
//
// Describe a record once, as a static table of its fields in declaration
// order, and make the table findable by a function `json_record` beside the
// type (looked up by argument-dependent lookup):
//
//   struct Band { std::uint32_t max_rank = 0; double factor = 0;
//                 std::optional<std::string> note; };
//
//   const json::RecordDescriptor& json_record(json::Tag<Band>) {
//     static constexpr json::Field kFields[] = {
//         json::field<&Band::max_rank>("max_rank"),
//         json::field<&Band::factor>("factor"),
//         json::field<&Band::note>("note"),  // optional: null or absent
//     };
//     static constexpr json::RecordDescriptor kRecord{"struct Band", kFields};
//     return kRecord;
//   }
//
//   auto band = json::read_text<Band>(text);            // positions in errors
//   auto bands = json::read_text<std::vector<Band>>(text);
//   auto parsed = json::read_parsed<Band>(nlohmann_value);  // no positions
//
// The value reader of a field follows from its member's type: std::string,
// bool, the integer types, float, double, nlohmann::json (any value),
// std::optional<T> (null is none), std::vector<T>, another record (found by
// its json_record) and enumerations, whose names come from a function
// `std::span<const std::string_view> json_enum_names(json::Tag<E>)` beside
// the enum, the value being E(index). A field may name its own reader:
// json::field<&R::m, &my_reader>("key") with
// `std::expected<T, JsonError> my_reader(Source&)`.
//
// Presence: a std::optional member is kOptional (null or absent gives none,
// but the array form must still hold its element), anything else kRequired.
// kDefaulted keeps the member's default when the key is absent or the array
// form ends before it. RecordDescriptor::deny_unknown_fields refuses keys of no
// field ("unknown field `x`, expected …") instead of skipping them.
//
// A record is read from an object (keys matched exactly, unknown keys
// skipped whatever their value, a repeated field fails, values read in order
// and the first bad one wins, then the first absent required field in
// declaration order is reported) or from an array (elements fill the fields
// in order). Error texts are serde_json's ("missing field `id`",
// "invalid length 6, expected struct Band with 2 elements", …); build any
// further message with error.h and describe.h (invalid_type(describe(v),
// "a string"), unknown_variant(name, names), …) rather than writing new ones.
//
// Two modes. Text (read_text) reads as the text streams: errors carry
// serde_json's line and column, a surplus array element is "trailing
// characters". Parsed (read_parsed) reads a value parsed before: no
// positions, enumerations also as {"name": {}}, a surplus element is
// "invalid length N, expected M elements in sequence". To read part of a
// value (say an action's fields without its "type"), copy that part into a
// new tree with DocumentBuilder (add_key, add_copy) and read the tree.
// read_text<nlohmann::json>(text) parses text into a parsed value (keys
// unique, the last of a repeated key kept) with positioned errors.
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/document.h"
#include "quor-core/json/error.h"
#include "quor-core/json/source.h"
#include "quor-core/json/values.h"
#include "quor-core/try.h"

namespace quor_core::json {

// Names a type for json_record and json_enum_names.
template <typename T>
struct Tag {};

enum class Presence : std::uint8_t { kRequired, kOptional, kDefaulted };

using FieldReader = std::expected<void, JsonError> (*)(Source& source, void* record);

struct Field {
  std::string_view key;
  Presence presence = Presence::kRequired;
  FieldReader read = nullptr;
};

inline constexpr std::size_t kMaxFields = 256;

struct RecordDescriptor {
  // What the record is called in type errors: "struct AppSummary",
  // "struct variant Action::ProjectAdd".
  std::string_view name;
  std::span<const Field> fields;  // at most kMaxFields
  bool deny_unknown_fields = false;
};

// Reads a record described by `descriptor` into `record` (of the descriptor's type),
// from an object or an array.
std::expected<void, JsonError> read_record(Source& source, const RecordDescriptor& descriptor,
                                           void* record);

template <typename T>
std::expected<T, JsonError> read_value(Source& source);

namespace detail {

template <typename T>
inline constexpr bool kIsOptional = false;
template <typename T>
inline constexpr bool kIsOptional<std::optional<T>> = true;
template <typename T>
inline constexpr bool kIsVector = false;
template <typename T>
inline constexpr bool kIsVector<std::vector<T>> = true;

template <auto Member>
struct MemberOf;
template <typename R, typename T, T R::*Member>
struct MemberOf<Member> {
  using Record = R;
  using Type = T;
};

template <auto Member, auto Read>
std::expected<void, JsonError> read_member(Source& source, void* record) {
  static_cast<typename MemberOf<Member>::Record*>(record)->*Member = TRY(Read(source));
  return {};
}

template <typename T>
std::expected<void, JsonError> read_into(Source& source, void* out) {
  *static_cast<T*>(out) = TRY(read_value<T>(source));
  return {};
}

using ReadInto = std::expected<void, JsonError> (*)(Source&, void*);
std::expected<void, JsonError> read_text_into(std::string_view text, std::size_t max_nesting,
                                              ReadInto read, void* out);
std::expected<void, JsonError> read_parsed_into(ValueRef value, ReadInto read, void* out);
std::expected<void, JsonError> read_parsed_into(const nlohmann::json& value, ReadInto read,
                                                void* out);

}  // namespace detail

// The next value as a T (see the top of this file for the types).
template <typename T>
std::expected<T, JsonError> read_value(Source& source) {
  if constexpr (std::is_same_v<T, std::string>) {
    return read_string(source);
  } else if constexpr (std::is_same_v<T, bool>) {
    return read_bool(source);
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    return static_cast<T>(
        TRY(read_unsigned(source, std::numeric_limits<T>::max(), integer_name<T>())));
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(TRY(read_signed(source, std::numeric_limits<T>::min(),
                                          std::numeric_limits<T>::max(), integer_name<T>())));
  } else if constexpr (std::is_same_v<T, double>) {
    return read_f64(source);
  } else if constexpr (std::is_same_v<T, float>) {
    return read_f32(source);
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    T out;
    TRY(read_any(source, out));
    return out;
  } else if constexpr (detail::kIsOptional<T>) {
    if (TRY(source.peek()) == Kind::kNull) {
      TRY(source.take_scalar());
      return T();
    }
    return T(TRY(read_value<typename T::value_type>(source)));
  } else if constexpr (detail::kIsVector<T>) {
    const Kind kind = TRY(source.peek());
    if (kind != Kind::kArray) return std::unexpected(wrong_type(source, kind, "a sequence"));
    TRY(source.enter_array());
    T out;
    while (TRY(source.next_element()))
      out.push_back(TRY(read_value<typename T::value_type>(source)));
    TRY(source.leave_array());
    return out;
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<T>(TRY(read_variant(source, json_enum_names(Tag<T>{}))));
  } else {
    T out{};
    TRY(read_record(source, json_record(Tag<T>{}), &out));
    return out;
  }
}

// A field of a record: the member it fills, its JSON key, its presence and
// (optionally) its own value reader.
template <auto Member, auto Read = &read_value<typename detail::MemberOf<Member>::Type>>
constexpr Field field(
    std::string_view key,
    Presence presence = detail::kIsOptional<typename detail::MemberOf<Member>::Type>
                            ? Presence::kOptional
                            : Presence::kRequired) {
  return Field{key, presence, &detail::read_member<Member, Read>};
}

// A T from JSON text: one value, white space around it allowed, its
// containers nested at most `max_nesting` deep (kMaxNesting at the most:
// less suits text from a program that may be hostile). Errors carry the
// line and column of the fault.
template <typename T>
std::expected<T, JsonError> read_text_within_nesting(std::string_view text,
                                                     std::size_t max_nesting) {
  T out{};
  TRY(detail::read_text_into(text, max_nesting, &detail::read_into<T>, &out));
  return out;
}

// The same with the full nesting.
template <typename T>
std::expected<T, JsonError> read_text(std::string_view text) {
  return read_text_within_nesting<T>(text, kMaxNesting);
}

// A T from a value parsed before. Errors carry no position.
template <typename T>
std::expected<T, JsonError> read_parsed(ValueRef value) {
  T out{};
  TRY(detail::read_parsed_into(value, &detail::read_into<T>, &out));
  return out;
}

template <typename T>
std::expected<T, JsonError> read_parsed(const nlohmann::json& value) {
  T out{};
  TRY(detail::read_parsed_into(value, &detail::read_into<T>, &out));
  return out;
}

}  // namespace quor_core::json
