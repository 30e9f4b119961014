/*
 * Tests Validator. compile turns a schema into a validator or an error message, and validate
 * returns Violation pairs of JSON pointer and message, up to a given limit. The cases pin the
 * exact wording, the pointer of each problem, the order problems are found in, and which schemas
 * compile refuses.
 */
#include "ai/schema/validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/schema/builders.h"

namespace ai::schema {
namespace {

using nlohmann::json;
using nlohmann::literals::operator""_json;

// Fails the current test if the schema does not compile, then returns no violations; the default
// limit of 100 is above every case here.
std::vector<Violation> violations(const json& schema, const json& instance, std::size_t max = 100) {
  auto validator = Validator::compile(schema);
  EXPECT_TRUE(validator) << validator.error();
  return validator ? validator->validate(instance, max) : std::vector<Violation>{};
}

struct Case {
  json schema;
  json instance;
  std::vector<Violation> expected;
};

TEST(SchemaValidator, ReportsEachViolationWithItsPointer) {
  const json idea = phrase_idea_schema();
  // phrase_idea_schema allows only phrase, at most 60 characters, and reason, both strings; the
  // root pointer is the empty string. Problems in separate properties are all reported. An array
  // past maxItems still has each item checked, so both problems appear. 2.0 passes as an integer
  // but 2.5 does not. In the last case, '/' and '~' in the property name are escaped as ~1 and ~0.
  const std::vector<Case> cases = {
      {idea, {{"phrase", "calm"}, {"reason", "fits"}}, {}},
      {idea, {{"reason", "fits"}}, {{"", "missing required property \"phrase\""}}},
      {idea,
       {{"phrase", "x"}, {"reason", "y"}, {"extra", 1}},
       {{"", "property \"extra\" is not allowed"}}},
      {idea,
       {{"phrase", std::string(61, 'p')}, {"reason", 3}},
       {{"/phrase", "must be at most 60 characters long, found 61"},
        {"/reason", "expected a string, found an integer"}}},
      {idea, json::array(), {{"", "expected an object, found an array"}}},
      // Characters, not bytes.
      {bounded_string_schema(3), "éüß", {}},
      {bounded_string_schema(3),
       "\U0001F600\U0001F600\U0001F600\U0001F600",
       {{"", "must be at most 3 characters long, found 4"}}},
      {integer_schema(0, 4), 4, {}},
      {integer_schema(0, 4), 2.0, {}},
      {integer_schema(0, 4), 2.5, {{"", "expected an integer, found a number"}}},
      {integer_schema(0, 4), -1, {{"", "must be at least 0, found -1"}}},
      {integer_schema(0, 4), 5, {{"", "must be at most 4, found 5"}}},
      {enum_schema(std::vector<std::string_view>{"add", "drop"}),
       "keep",
       {{"", R"("keep" is not one of "add", "drop")"}}},
      {array_schema(string_schema(), 1, 2),
       json::array(),
       {{"", "must have at least 1 items, found 0"}}},
      {array_schema(string_schema(), 1, 2),
       {"a", 2, "c"},
       {{"", "must have at most 2 items, found 3"}, {"/1", "expected a string, found an integer"}}},
      {object_schema({{"items", array_schema(object_schema({{"a/b~c", string_schema()}}))}}),
       R"({"items": [{"a/b~c": "ok"}, {"a/b~c": "ok"}, {"a/b~c": false}]})"_json,
       {{"/items/2/a~1b~0c", "expected a string, found a boolean"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(violations(c.schema, c.instance), c.expected) << c.schema << " " << c.instance;
  }
}

// All 25 integers break the string rule; the limit of 20 keeps the first twenty in document order,
// /0 through /19.
TEST(SchemaValidator, StopsAtTheLimitInDocumentOrder) {
  json answer = json::array();
  for (int i = 0; i < 25; ++i) answer.push_back(i);
  const auto found = violations(array_schema(string_schema()), answer, 20);
  ASSERT_EQ(found.size(), 20u);
  EXPECT_EQ(found.front().path, "/0");
  EXPECT_EQ(found.back().path, "/19");
}

// compile refuses any keyword it would not check. It also refuses unsupported forms of keywords it
// knows, such as a type list, a schema for additionalProperties, or an array of item schemas.
TEST(SchemaValidator, RefusesSchemasWithKeywordsItDoesNotEnforce) {
  const std::vector<std::pair<json, std::string>> cases = {
      {json::array(), "a schema must be an object at the root"},
      {{{"type", "string"}, {"pattern", "^a"}}, "unsupported keyword \"pattern\" at the root"},
      {R"({"properties": {"a": {"minLength": 1}}})"_json,
       "unsupported keyword \"minLength\" at /properties/a"},
      {{{"type", {"string", "null"}}}, "\"type\" must be one type name at /type"},
      {{{"type", "text"}}, "\"type\" must be one type name at /type"},
      {{{"maxItems", -1}}, "\"maxItems\" must be a non-negative integer at /maxItems"},
      {R"({"additionalProperties": {"type": "string"}})"_json,
       "\"additionalProperties\" must be a boolean at /additionalProperties"},
      {R"({"items": [{"type": "string"}]})"_json, "a schema must be an object at /items"},
      {{{"required", {"a", 1}}}, "\"required\" must be an array of names at /required"},
  };
  // Each error names where the problem sits, using "the root" for the top level and a pointer
  // below it.
  for (const auto& [schema, error] : cases) {
    auto validator = Validator::compile(schema);
    ASSERT_FALSE(validator) << schema;
    EXPECT_EQ(validator.error(), error);
  }
}

}  // namespace
}  // namespace ai::schema
