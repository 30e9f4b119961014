/*
 * Turns the listing vocabulary and a few scalar limits into JSON Schema values held as
 * nlohmann::json. Scalar, enum and array builders each return a small standalone object. Every
 * object schema, whether from object_schema or listing_fields_schema, goes through one shared
 * helper that fills "properties" and "required" side by side and closes the object to other
 * members.
 */
#include "ai/schema/builders.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "quor-core/metrics/lint.h"

namespace ai::schema {
namespace {

using quor_core::ListingField;

constexpr ListingField kAppleShortFields[] = {ListingField::Title, ListingField::Subtitle,
                                              ListingField::Keywords};
constexpr ListingField kGoogleShortFields[] = {ListingField::Title, ListingField::ShortDescription};

// A template so that the caller's initializer_list and the listing schema's vector of properties
// share one body.
template <typename Properties>
nlohmann::json object_of(const Properties& properties) {
  nlohmann::json by_name = nlohmann::json::object();
  nlohmann::json required = nlohmann::json::array();
  for (const SchemaProperty& property : properties) {
    by_name[std::string(property.name)] = property.schema;
    required.push_back(property.name);
  }
  return {{"type", "object"},
          {"properties", std::move(by_name)},
          {"required", std::move(required)},
          {"additionalProperties", false}};
}

}  // namespace

nlohmann::json string_schema() {
  return {{"type", "string"}};
}

nlohmann::json bounded_string_schema(std::uint64_t max_length) {
  return {{"type", "string"}, {"maxLength", max_length}};
}

nlohmann::json integer_schema(std::int64_t minimum, std::int64_t maximum) {
  return {{"type", "integer"}, {"minimum", minimum}, {"maximum", maximum}};
}

nlohmann::json enum_schema(std::span<const std::string_view> values) {
  nlohmann::json allowed = nlohmann::json::array();
  for (std::string_view value : values) allowed.push_back(value);
  return {{"type", "string"}, {"enum", std::move(allowed)}};
}

nlohmann::json array_schema(const nlohmann::json& items, std::optional<std::uint64_t> min_items,
                            std::optional<std::uint64_t> max_items) {
  nlohmann::json schema = {{"type", "array"}, {"items", items}};
  if (min_items) schema["minItems"] = *min_items;
  if (max_items) schema["maxItems"] = *max_items;
  return schema;
}

nlohmann::json object_schema(std::initializer_list<SchemaProperty> properties) {
  return object_of(properties);
}

nlohmann::json listing_fields_schema(quor_core::Store store) {
  // Any store other than Google gets the App Store's three fields.
  std::span<const ListingField> fields = kAppleShortFields;
  if (store == quor_core::Store::Google) fields = kGoogleShortFields;
  // The schemas are all built, and the vector is finished growing, before any SchemaProperty is
  // made. SchemaProperty holds a reference to its schema, so building both together would leave
  // references into temporaries or into a vector that reallocates.
  std::vector<nlohmann::json> schemas;
  for (ListingField field : fields) {
    schemas.push_back(bounded_string_schema(quor_core::field_limit(field)));
  }
  std::vector<SchemaProperty> properties;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    properties.push_back({quor_core::to_text(fields[i]), schemas[i]});
  }
  return object_of(properties);
}

nlohmann::json phrase_idea_schema() {
  return object_schema(
      {{"phrase", bounded_string_schema(kMaxPhraseChars)}, {"reason", string_schema()}});
}

}  // namespace ai::schema
