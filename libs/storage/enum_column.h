#pragma once

// Enumerations stored as their lower-case snake_case texts. A type becomes a
// column value by specialising EnumColumn with text(), parse() and unknown()
// (the message for a stored text outside the list); NamedEnum supplies all
// three from a type name and the texts in declaration order:
//
//   template <>
//   struct EnumColumn<repos::ImportState>
//       : NamedEnum<EnumColumn<repos::ImportState>, repos::ImportState> {
//     static constexpr std::string_view kName = "ImportState";
//     static constexpr std::array<std::string_view, 4> kTexts = {"pending", "running", "done",
//                                                                "failed"};
//   };
#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "quor-core/vocab.h"

namespace storage {

template <typename E>
struct EnumColumn;

template <typename E>
concept ColumnEnum = requires(E value, std::string_view text) {
  { EnumColumn<E>::text(value) } -> std::convertible_to<std::string_view>;
  { EnumColumn<E>::parse(text) } -> std::same_as<std::optional<E>>;
  { EnumColumn<E>::unknown(text) } -> std::same_as<std::string>;
};

template <typename Self, typename E>
struct NamedEnum {
  static std::string_view text(E value) { return Self::kTexts[static_cast<std::size_t>(value)]; }
  static std::optional<E> parse(std::string_view text) {
    for (std::size_t i = 0; i < Self::kTexts.size(); ++i) {
      if (Self::kTexts[i] == text) return static_cast<E>(i);
    }
    return std::nullopt;
  }
  // "unknown ProjectKind value 'app'"
  static std::string unknown(std::string_view text) {
    return "unknown " + std::string(Self::kName) + " value '" + std::string(text) + "'";
  }
};

template <ColumnEnum E>
std::string_view enum_text(E value) {
  return EnumColumn<E>::text(value);
}

template <>
struct EnumColumn<quor_core::Store> {
  static std::string_view text(quor_core::Store s) { return quor_core::to_text(s); }
  static std::optional<quor_core::Store> parse(std::string_view t) {
    return quor_core::store_from_text(t);
  }
  static std::string unknown(std::string_view t) {
    return "unknown store '" + std::string(t) + "'";
  }
};

template <>
struct EnumColumn<quor_core::PopularitySource> {
  static std::string_view text(quor_core::PopularitySource s) { return quor_core::to_text(s); }
  static std::optional<quor_core::PopularitySource> parse(std::string_view t) {
    return quor_core::popularity_source_from_text(t);
  }
  static std::string unknown(std::string_view t) {
    return "unknown popularity source '" + std::string(t) + "'";
  }
};

}  // namespace storage
