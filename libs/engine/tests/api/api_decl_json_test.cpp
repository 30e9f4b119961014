/*
 * Tests matches_declaration, which checks a JSON value against a type expression. The expression
 * may be a declared name, Array<...>, Record<...>, Partial<...> or an inline mapped type. The
 * result is true on a match; otherwise its message carries a path such as $.de[0].end that points
 * to the offending value. A second test ties the hand-written head unions to the text forms of the
 * core vocabulary.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/api_decl_json.h"
#include "quor-core/vocab.h"

namespace engine::api {
namespace {

// One check: a type expression, the JSON text to match against it, and the expected problem.
struct Case {
  // Holds a whole type expression, not just a name, for example "Record<Store, string[]>".
  std::string type;
  std::string json;
  // Empty when the JSON matches; else a text the failure must name.
  std::string problem;
};

TEST(MatchesDeclaration, ChecksKeysNullsKindsAndNesting) {
  // Objects must have exactly the declared keys. An optional field may be left out but not set to
  // null, while a nullable field takes null yet must still be present. A tagged union's tag
  // decides which keys are allowed, so packageNames is undeclared for the apple variant. A Record
  // over Store needs a key for every store. An unknown type name fails by itself.
  const std::vector<Case> cases = {
      {"Folder", R"({"id": "f1", "name": "Work", "order": 0})", ""},
      {"Folder", R"({"id": "f1", "name": "Work", "order": 0, "colour": "red"})",
       "$: undeclared key \"colour\""},
      {"Folder", R"({"id": "f1", "name": "Work"})", "$: missing key \"order\""},
      {"Folder", R"({"id": "f1", "name": null, "order": 0})", "$.name: expected a string"},
      {"Folder", R"({"id": "f1", "name": "Work", "order": "0"})", "$.order: expected a number"},
      {"Array<Folder>", R"([{"id": "a", "name": "A", "order": 0}, {"id": "b", "order": 1}])",
       "$[1]: missing key \"name\""},
      // Optional fields are left out, never null.
      {"ApiError", R"({"code": "not_found", "message": "project not found"})", ""},
      {"ApiError", R"({"code": "ai_error", "message": "no AI", "action": "setup_ai"})", ""},
      {"ApiError", R"({"code": "internal", "message": "x", "action": null})",
       "$.action: null for an optional field"},
      {"ApiError", R"({"code": "internal", "message": "x", "action": "reboot"})",
       "$.action: \"reboot\" is no ErrorAction"},
      {"UpdateStatus",
       R"({"state": "idle", "current": "0.1.2", "latest": null, "notes": null,
           "progress": null, "error": null})",
       ""},
      {"UpdateStatus",
       R"({"state": "idle", "current": null, "latest": null, "notes": null,
           "progress": null, "error": null})",
       "$.current: expected a string"},
      // Tagged unions pick the variant's fields by the tag.
      {"ConsoleCredentials",
       R"({"store": "google", "serviceAccountJson": "{}", "packageNames": ["a.b"]})", ""},
      {"ConsoleCredentials",
       R"({"store": "apple", "keyId": "K", "issuerId": "I", "privateKeyPem": "P",
           "packageNames": []})",
       "$: undeclared key \"packageNames\""},
      {"ConsoleCredentials", R"({"store": "amazon"})", "\"amazon\" is no variant"},
      // Head unions, maps and fixed type texts.
      {"PopularityProviderStatus",
       R"({"source": "imported", "store": null, "label": "Imported", "connected": false,
           "account": null, "lastFetchedAt": null, "error": null,
           "unservedMarkets": [{"store": "google", "country": "ve"}]})",
       ""},
      {"PopularityProviderStatus",
       R"({"source": "imported", "store": null, "label": "Imported", "connected": false,
           "account": null, "lastFetchedAt": null, "error": null,
           "unservedMarkets": [{"store": "amazon", "country": "ve"}]})",
       "$.unservedMarkets[0].store: \"amazon\" is no Store"},
      {"{ [key in string]: Array<MatchRange> }",
       R"({"us": [], "de": [{"field": "title", "start": 0, "end": "4"}]})",
       "$.de[0].end: expected a number"},
      {"Record<Store, string[]>", R"({"apple": ["us"], "google": []})", ""},
      {"Record<Store, string[]>", R"({"apple": ["us"]})", "$: missing key \"google\""},
      {"Partial<Settings>", R"({"theme": "dark", "parallelApps": 2})", ""},
      {"Partial<Settings>", R"({"theme": "neon"})", "$.theme: \"neon\" is no Theme"},
      {"Partial<Settings>", R"({"aiModel": null})", ""},
      // The head's object type, by its own members.
      {"Market", R"({"store": "apple", "country": "us"})", ""},
      {"Market", R"({"store": "apple"})", "$: missing key \"country\""},
      {"Market", R"({"store": "apple", "country": "us", "x": 1})", "$: undeclared key \"x\""},
      {"Markets", R"({})", "undeclared type Markets"},
  };
  for (const Case& c : cases) {
    const auto result = matches_declaration(c.type, nlohmann::json::parse(c.json));
    if (c.problem.empty()) {
      EXPECT_TRUE(result) << c.json;
    } else {
      EXPECT_FALSE(result) << c.type << " " << c.json;
      // The expected problem only needs to appear somewhere in the message, so a path prefix or
      // extra wording does not fail the case.
      EXPECT_NE(std::string(result.message()).find(c.problem), std::string::npos)
          << result.message();
    }
  }
}

// The head's unions are written by hand; every text form of the core
// vocabulary must be a value of its union.
TEST(MatchesDeclaration, HeadUnionsAcceptTheCoreVocabulary) {
  // Each text form from to_text must be accepted by the matching head union, so a core value added
  // without a matching union member shows up here.
  for (auto store : quor_core::kStores) {
    EXPECT_TRUE(matches_declaration("Store", quor_core::to_text(store)));
  }
  for (auto source : quor_core::kPopularitySources) {
    EXPECT_TRUE(matches_declaration("PopularitySource", quor_core::to_text(source)));
  }
  for (auto field : quor_core::kListingFields) {
    EXPECT_TRUE(matches_declaration("ListingField", quor_core::to_text(field)));
  }
  // Verdict has no value list here, so the loop walks every integer from 0 up to Verdict::Tough
  // and casts each one back.
  for (int v = 0; v <= static_cast<int>(quor_core::Verdict::Tough); ++v) {
    EXPECT_TRUE(
        matches_declaration("Verdict", quor_core::to_text(static_cast<quor_core::Verdict>(v))));
  }
  // A text that is no store is refused, which shows the loops above do not pass merely because the
  // matcher accepts anything.
  EXPECT_FALSE(matches_declaration("Store", "ios"));
}

}  // namespace
}  // namespace engine::api
