#pragma once

// The small builders every answer schema is made from. Every property of an
// object schema is required and no other property is allowed, so an answer
// has no optional or nullable field: an empty answer is an empty array or
// an empty string.
//
//   object_schema({{"answer", string_schema()}})
//
// Lengths count characters.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/vocab.h"

namespace ai::schema {

// The longest search phrase an answer may propose, in characters.
inline constexpr std::uint64_t kMaxPhraseChars = 60;

// One property of an object schema; the schema is copied by object_schema.
struct SchemaProperty {
  std::string_view name;
  const nlohmann::json& schema;
};

nlohmann::json string_schema();
nlohmann::json bounded_string_schema(std::uint64_t max_length);
nlohmann::json integer_schema(std::int64_t minimum, std::int64_t maximum);
nlohmann::json enum_schema(std::span<const std::string_view> values);
nlohmann::json array_schema(const nlohmann::json& items,
                            std::optional<std::uint64_t> min_items = std::nullopt,
                            std::optional<std::uint64_t> max_items = std::nullopt);
// "required" lists the names in the given order; of two properties with one
// name the later schema is kept.
nlohmann::json object_schema(std::initializer_list<SchemaProperty> properties);

// The short listing fields of a store with their character limits: App
// Store title, subtitle and keywords; Google Play title and short
// description.
nlohmann::json listing_fields_schema(quor_core::Store store);

// One proposed phrase: phrase (at most kMaxPhraseChars) and reason.
nlohmann::json phrase_idea_schema();

}  // namespace ai::schema
