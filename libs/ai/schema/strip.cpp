/*
 * Copies a schema tree, dropping the listed limit keywords wherever a schema object stands. Arrays
 * are copied element by element and other values unchanged. Member names under "properties" are
 * passed through.
 */
#include "ai/schema/strip.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ai::schema {
namespace {

constexpr std::array<std::string_view, 9> kStripped = {
    "format",  "pattern",  "minLength", "maxLength",   "minimum",
    "maximum", "minItems", "maxItems",  "uniqueItems",
};

bool is_stripped(std::string_view key) {
  return std::ranges::find(kStripped, key) != kStripped.end();
}

}  // namespace

nlohmann::json strip_schema_keywords(const nlohmann::json& schema) {
  if (schema.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& element : schema) out.push_back(strip_schema_keywords(element));
    return out;
  }
  // Scalars come back as they are, including the names in "required" and the values in "enum".
  if (!schema.is_object()) return schema;
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : schema.items()) {
    // Names here are property names, not keywords, so a property called "pattern" keeps its place
    // and only its schema is stripped.
    if (key == "properties") {
      nlohmann::json properties = nlohmann::json::object();
      if (value.is_object()) {
        for (const auto& [name, property] : value.items()) {
          properties[name] = strip_schema_keywords(property);
        }
      }
      out[key] = std::move(properties);
    } else if (!is_stripped(key)) {
      out[key] = strip_schema_keywords(value);
    }
  }
  return out;
}

}  // namespace ai::schema
