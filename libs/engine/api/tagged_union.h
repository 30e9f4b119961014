#pragma once

// Internally tagged unions: a JSON object whose tag entry names the
// alternative beside the alternative's fields, or an array whose first
// element is the tag and whose other elements are the fields in order. The
// tag is read before anything else, whatever the key order, so a bad tag is
// reported before any fault of the fields; the fields are copied aside and
// then read as the alternative's record (its json_record).
#include <array>
#include <cstddef>
#include <expected>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "quor-core/json/document.h"
#include "quor-core/json/record.h"

namespace engine::api {

namespace detail {

template <typename Variant, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> alternative_tags(std::index_sequence<I...>) {
  return {std::variant_alternative_t<I, Variant>::kTag...};
}

}  // namespace detail

// The kTag of every alternative of Variant, in the variant's order: the
// `tags` of its union.
template <typename Variant>
inline constexpr auto kAlternativeTags =
    detail::alternative_tags<Variant>(std::make_index_sequence<std::variant_size_v<Variant>>());

struct TaggedUnion {
  // The expected part of the error for a value that is neither an object nor
  // an array: "internally tagged enum ConsoleCredentials".
  std::string_view name;
  std::string_view tag_key;                // "store"
  std::span<const std::string_view> tags;  // the alternatives' names, in order
  // Whether the tag may also be an alternative's position (0, 1, …).
  bool tag_may_be_index = false;
};

// The alternative that `tag` names, or the unknown-variant error.
std::expected<std::size_t, quor_core::json::JsonError> find_alternative(const TaggedUnion& u,
                                                                        std::string_view tag);

// The alternative named by the tag of `value`, and the rest of `value` (an
// object without the tag entry, or the array's elements after the tag).
struct TaggedParts {
  std::size_t alternative = 0;
  quor_core::json::Document fields;
};
std::expected<TaggedParts, quor_core::json::JsonError> split_tagged(quor_core::json::ValueRef value,
                                                                    const TaggedUnion& u);

namespace detail {

template <typename Variant, std::size_t I>
std::expected<Variant, quor_core::json::JsonError> read_alternative_at(
    quor_core::json::ValueRef fields) {
  using T = std::variant_alternative_t<I, Variant>;
  return Variant(std::in_place_index<I>, TRY(quor_core::json::read_parsed<T>(fields)));
}

}  // namespace detail

namespace detail {

template <typename Variant, std::size_t... I>
std::expected<Variant, quor_core::json::JsonError> read_alternative(
    std::size_t alternative, quor_core::json::ValueRef fields, std::index_sequence<I...>) {
  static constexpr std::array kReaders = {&read_alternative_at<Variant, I>...};
  return kReaders[alternative](fields);
}

}  // namespace detail

// Alternative number `alternative` of `Variant`, read from its fields (an
// object or an array).
template <typename Variant>
std::expected<Variant, quor_core::json::JsonError> read_alternative(
    std::size_t alternative, quor_core::json::ValueRef fields) {
  return detail::read_alternative<Variant>(
      alternative, fields, std::make_index_sequence<std::variant_size_v<Variant>>());
}

template <typename Variant>
std::expected<Variant, quor_core::json::JsonError> read_tagged(quor_core::json::ValueRef value,
                                                               const TaggedUnion& u) {
  const TaggedParts parts = TRY(split_tagged(value, u));
  return read_alternative<Variant>(parts.alternative, parts.fields.root());
}

}  // namespace engine::api
