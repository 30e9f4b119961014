// The validator against the JSON Schema test suite (draft 7) for the
// keywords it supports. Groups whose schema uses any other keyword, or a
// form we do not take (a list of types, a schema for additionalProperties,
// a list of item schemas, a boolean schema), are skipped.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/schema/validator.h"

namespace ai::schema {
namespace {

using nlohmann::json;

const std::set<std::string, std::less<>> kPlainKeywords = {
    "enum", "required", "minItems", "maxItems", "maxLength", "minimum", "maximum"};

bool uses_only_our_keywords(const json& schema) {
  if (!schema.is_object()) return false;
  for (const auto& [keyword, value] : schema.items()) {
    if (keyword == "type") {
      if (!value.is_string()) return false;
    } else if (keyword == "additionalProperties") {
      if (!value.is_boolean()) return false;
    } else if (keyword == "items") {
      if (!uses_only_our_keywords(value)) return false;
    } else if (keyword == "properties") {
      for (const auto& [name, property] : value.items()) {
        if (!uses_only_our_keywords(property)) return false;
      }
    } else if (!kPlainKeywords.contains(keyword)) {
      return false;
    }
  }
  return true;
}

TEST(SchemaSuite, PassesEveryCaseOfItsKeywords) {
  const char* files[] = {"type",      "properties", "required", "additionalProperties",
                         "items",     "enum",       "minItems", "maxItems",
                         "maxLength", "minimum",    "maximum"};
  int groups_run = 0;
  int cases_run = 0;
  for (const char* name : files) {
    const std::string path = std::string(VANTORIUM_JSON_SCHEMA_SUITE) + "/" + name + ".json";
    std::ifstream file(path);
    ASSERT_TRUE(file) << "missing " << path << " (scripts/install-deps.sh installs it)";
    for (const json& group : json::parse(file)) {
      if (!uses_only_our_keywords(group["schema"])) continue;
      auto validator = Validator::compile(group["schema"]);
      ASSERT_TRUE(validator) << name << ": " << group["description"] << ": " << validator.error();
      ++groups_run;
      for (const json& test : group["tests"]) {
        ++cases_run;
        const bool valid = validator->validate(test["data"], 20).empty();
        EXPECT_EQ(valid, test["valid"].get<bool>())
            << name << ": " << group["description"] << ": " << test["description"];
      }
    }
  }
  // A filter that skipped nearly everything would prove nothing.
  EXPECT_GE(groups_run, 18);
  EXPECT_GE(cases_run, 80);
}

}  // namespace
}  // namespace ai::schema
