/*
 * Tests the JSON Schema builders, the store-specific listing schema, the per-task answer schemas
 * and strip_schema_keywords. accepts compiles a schema with Validator and checks an answer against
 * it. Several tests therefore prove that a built schema has the expected shape and is also one the
 * validator takes.
 */
#include "ai/schema/builders.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ai/schema/strip.h"
#include "ai/schema/validator.h"
#include "ai/tasks/answer_schemas.h"

namespace ai::schema {
namespace {

using nlohmann::json;
using nlohmann::literals::operator""_json;

// A schema the validator refuses counts as rejecting. The 20 caps the violations collected, and
// any single one means rejection.
bool accepts(const json& schema, const json& answer) {
  auto validator = Validator::compile(schema);
  return validator && validator->validate(answer, 20).empty();
}

TEST(SchemaBuilders, BuildTheDocumentedShapes) {
  EXPECT_EQ(string_schema(), R"({"type": "string"})"_json);
  EXPECT_EQ(bounded_string_schema(30), R"({"type": "string", "maxLength": 30})"_json);
  EXPECT_EQ(integer_schema(0, 4), R"({"type": "integer", "minimum": 0, "maximum": 4})"_json);
  const std::string_view values[] = {"b", "a"};
  EXPECT_EQ(enum_schema(values), R"({"type": "string", "enum": ["b", "a"]})"_json);
  EXPECT_EQ(array_schema(string_schema()),
            R"({"type": "array", "items": {"type": "string"}})"_json);
  EXPECT_EQ(array_schema(string_schema(), 1, 2),
            R"({"type": "array", "items": {"type": "string"}, "minItems": 1, "maxItems": 2})"_json);
  // "required" keeps the caller's order; a repeated name keeps the later schema.
  const json object =
      object_schema({{"b", string_schema()}, {"a", integer_schema(0, 1)}, {"b", json::object()}});
  EXPECT_EQ(object, R"({"type": "object", "additionalProperties": false,
                        "properties": {"a": {"type": "integer", "minimum": 0, "maximum": 1},
                                       "b": {}},
                        "required": ["b", "a", "b"]})"_json);
  // nlohmann::json keeps object keys sorted, so the serialized schema starts with
  // additionalProperties.
  EXPECT_EQ(object.dump().substr(0, 30), R"({"additionalProperties":false,)");
}

// The Apple draft lacks short_description and carries fields the Google schema does not allow, so
// Google rejects it.
TEST(SchemaBuilders, ListingFieldsFollowTheStore) {
  const json apple = listing_fields_schema(quor_core::Store::Apple);
  const json google = listing_fields_schema(quor_core::Store::Google);
  EXPECT_EQ(apple["required"], R"(["title", "subtitle", "keywords"])"_json);
  EXPECT_EQ(apple["properties"]["keywords"]["maxLength"], 100);
  EXPECT_EQ(google["required"], R"(["title", "short_description"])"_json);
  EXPECT_EQ(google["properties"]["short_description"]["maxLength"], 80);
  const json apple_draft = {{"title", "Calm"}, {"subtitle", "Sleep"}, {"keywords", "rain"}};
  EXPECT_TRUE(accepts(apple, apple_draft));
  EXPECT_FALSE(accepts(google, apple_draft));
}

TEST(TaskAnswerSchemas, CarryTheRequestsCounts) {
  // With one option requested, options must hold exactly one, and recommended's maximum is 0, one
  // below the count.
  const json compose = tasks::compose_schema(quor_core::Store::Google, 1);
  EXPECT_EQ(compose["properties"]["options"]["minItems"], 1);
  EXPECT_EQ(compose["properties"]["options"]["maxItems"], 1);
  EXPECT_EQ(compose["properties"]["recommended"]["maximum"], 0);
  EXPECT_EQ(compose["required"], R"(["options", "recommended", "rationale"])"_json);

  // from_listing has no minimum (the {} argument) and a cap of 20 here, while ideas and scout
  // phrases run from 1 to the requested count.
  const json suggestions = tasks::keyword_suggestions_schema(5);
  EXPECT_EQ(suggestions["properties"]["from_listing"], array_schema(phrase_idea_schema(), {}, 20));
  EXPECT_EQ(suggestions["properties"]["ideas"], array_schema(phrase_idea_schema(), 1, 5));
  EXPECT_EQ(tasks::scout_schema(15)["properties"]["phrases"],
            array_schema(phrase_idea_schema(), 1, 15));

  // The same answer, with a 31-character tagline and 15 phrases, fails Apple's brainstorm schema
  // and passes Google's.
  json brainstorm = {
      {"title", "Calm"}, {"tagline", std::string(31, 't')}, {"phrases", json::array()}};
  for (int i = 0; i < 15; ++i) brainstorm["phrases"].push_back({{"phrase", "p"}, {"reason", "r"}});
  EXPECT_FALSE(accepts(tasks::niche_brainstorm_schema(quor_core::Store::Apple), brainstorm));
  EXPECT_TRUE(accepts(tasks::niche_brainstorm_schema(quor_core::Store::Google), brainstorm));
}

// Limit and format keywords are dropped, while type, required, properties and additionalProperties
// stay. A property named "pattern" survives because property names are not keywords.
TEST(StripSchemaKeywords, DropsLimitsButKeepsPropertyNames) {
  const json schema = R"({
    "type": "object",
    "required": ["pattern", "n"],
    "properties": {
      "pattern": {"type": "string", "pattern": "^a", "maxLength": 5, "format": "uri"},
      "n": {"type": "integer", "minimum": 0, "maximum": 3},
      "list": {"type": "array", "items": {"type": "string", "minLength": 1},
               "minItems": 1, "maxItems": 2, "uniqueItems": true}
    },
    "additionalProperties": false
  })"_json;
  EXPECT_EQ(strip_schema_keywords(schema), R"({
    "type": "object",
    "required": ["pattern", "n"],
    "properties": {
      "pattern": {"type": "string"},
      "n": {"type": "integer"},
      "list": {"type": "array", "items": {"type": "string"}}
    },
    "additionalProperties": false
  })"_json);
  // A properties value that is not an object becomes an empty object.
  EXPECT_EQ(strip_schema_keywords(R"({"properties": ["x"]})"_json), R"({"properties": {}})"_json);
}

}  // namespace
}  // namespace ai::schema
