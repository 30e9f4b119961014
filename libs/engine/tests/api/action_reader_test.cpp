/*
 * Tests of the action reader as a whole rather than of single actions: how the tag is found, how
 * fields come from an object or a sequence, how enumerations, counts and strings are checked, and
 * how each error is worded. Most cases go through expect_actions. One test calls
 * read_action_fields with the tag given apart from the body. Another calls read_action on a
 * quor_core::json::Document, a tree that can hold duplicate keys when built by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/api/action_reader.h"
#include "libs/engine/tests/action_cases.h"
#include "quor-core/json/parsed.h"

namespace engine::api {
namespace {

using quor_core::Store;

// Every tag in table order, as the unknown-tag error lists them.
constexpr std::string_view kExpectedTags =
    "expected one of `project.add`, `project.addAll`, `project.brainstorm`, `project.update`, "
    "`project.markets`, `project.move`, `project.remove`, `project.resync`, `folder.create`, "
    "`folder.rename`, `folder.remove`, `keyword.add`, `keyword.update`, `keyword.hide`, "
    "`keyword.remove`, `keyword.localize`, `keywords.suggest`, `term.set`, `check.run`, "
    "`popularity.fetch`, `optimizer.start`, `optimizer.more`, `optimizer.option.add`, "
    "`optimizer.option.update`, `optimizer.option.remove`, `optimizer.choose`, "
    "`optimizer.localize`, `optimizer.locale.set`, `optimizer.locale.pick`, `optimizer.clear`, "
    "`optimizer.publish`, `optimizer.copy.set`, `optimizer.copy.rewrite`, `optimizer.export`, "
    "`assistant.ask`, `assistant.clear`, `assistant.apply`, `assistant.dismiss`, "
    "`console.connect`, `console.test`, `console.disconnect`, `popularity.connect`, "
    "`popularity.disconnect`, `job.stop`, `settings.save`, `import.file`, `export.board`, "
    "`export.history`, `ai.select`, `ai.test`, `alerts.read`, `alerts.clear`, "
    "`alerts.channels.save`, `alerts.channels.test`, `analytics.refresh`, `analytics.connect`, "
    "`creative.save`, `creative.generate`, `mcp.install`, `mcp.uninstall`, `updates.check`, "
    "`updates.install`, `feedback.send`";

// Builds the reader's error for an unmatched tag: the tag verbatim in backticks, then the full
// list. So unknown_tag("x") gives "unknown variant `x`, expected one of `project.add`, ...".
std::string unknown_tag(std::string_view tag) {
  return "unknown variant `" + std::string(tag) + "`, " + std::string(kExpectedTags);
}

TEST(ActionReader, TagComesFromTypeOrTheFirstElement) {
  // Unit actions such as alerts.clear skip extra keys in an object but reject any extra sequence
  // element, counted without the tag. An empty object and an empty sequence both lack a tag. Tags
  // match exactly, so a change of case or a leading blank makes a tag unknown. A tag that is not a
  // string fails before any field is read, and so does a whole document that is neither an object
  // nor a sequence.
  const std::vector<ActionCase> cases = {
      {R"({"type": "alerts.clear", "x": 1})", AlertsClear{}},
      {R"(["alerts.clear"])", AlertsClear{}},
      {R"(["alerts.clear", 1])", "invalid length 1, expected 0 elements in sequence"},
      {R"(["updates.install", {}, []])", "invalid length 2, expected 0 elements in sequence"},
      {R"({"type": "updates.check", "a": [1, {"b": null}]})", UpdatesCheck{}},
      {R"({})", "missing field `type`"},
      {R"([])", "missing field `type`"},
      {R"({"type": "Project.Add"})", unknown_tag("Project.Add")},
      {R"({"type": " project.add"})", unknown_tag(" project.add")},
      {R"(["project.add2", "apple"])", unknown_tag("project.add2")},
      {R"({"type": 5})", "invalid type: integer `5`, expected variant identifier"},
      {R"({"type": null})", "invalid type: null, expected variant identifier"},
      {R"([0, "a"])", "invalid type: integer `0`, expected variant identifier"},
      {R"({"type": {"project.remove": null}, "id": "a"})",
       "invalid type: map, expected variant identifier"},
      {R"("project.add")",
       R"(invalid type: string "project.add", expected internally tagged enum Action)"},
      {R"(null)", "invalid type: null, expected internally tagged enum Action"},
      {R"(2.5)", "invalid type: floating point `2.5`, expected internally tagged enum Action"},
      // The tag is read before any field, whatever the key order.
      {R"({"appIdOrUrl": 5, "type": "project.nope"})", unknown_tag("project.nope")},
  };
  expect_actions(cases);
}

TEST(ActionReader, FieldsComeFromAnObjectOrASequence) {
  // A null id counts as a wrong type, not a missing field, and an empty id is accepted. A sequence
  // with no fields reports the struct variant and its size, while one with too many reports only
  // the expected count. In the last case "appIdOrUrl" sorts before "store", so its integer is
  // reported rather than the unknown store "x".
  const std::vector<ActionCase> cases = {
      {R"({"type": "project.remove"})", "missing field `id`"},
      {R"({"type": "project.remove", "id": 7})", "invalid type: integer `7`, expected a string"},
      {R"({"type": "project.remove", "id": null})", "invalid type: null, expected a string"},
      {R"({"type": "project.remove", "id": ""})", ProjectRemove{.id = ""}},
      {R"(["project.remove"])",
       "invalid length 0, expected struct variant Action::ProjectRemove with 1 element"},
      {R"(["project.remove", "a", "b"])", "invalid length 2, expected 1 element in sequence"},
      {R"(["project.remove", "a"])", ProjectRemove{.id = "a"}},
      {R"({"id": "a", "type": "project.remove"})", ProjectRemove{.id = "a"}},
      // Unknown keys are skipped whatever they hold; keys match exactly.
      {R"({"type": "project.remove", "id": "a", "x": {"y": [1]}, "z": [null]})",
       ProjectRemove{.id = "a"}},
      {R"({"type": "project.remove", "Id": "a"})", "missing field `id`"},
      // A bad value wins over a missing field, and of two bad values the
      // one whose key sorts first.
      {R"({"type": "project.add", "appIdOrUrl": 5})",
       "invalid type: integer `5`, expected a string"},
      {R"({"type": "project.add", "store": "x", "appIdOrUrl": 5})",
       "invalid type: integer `5`, expected a string"},
  };
  expect_actions(cases);
}

TEST(ActionReader, EnumerationsAreANameOrAnObjectOfOneName) {
  // project.addAll has only the store field, so the cases below differ only in how the store is
  // spelled.
  const auto add_all = [](Store store) -> Action { return ProjectAddAll{.store = store}; };
  // An enumeration is either its name as a string or an object with exactly one key, that name,
  // whose value is null or an empty object. Any other value is rejected, as are zero or two keys,
  // a number and a sequence. Names are case-sensitive, and the empty string is an unknown variant.
  const std::vector<ActionCase> cases = {
      {R"({"type": "project.addAll", "store": "apple"})", add_all(Store::Apple)},
      {R"({"type": "project.addAll", "store": {"google": null}})", add_all(Store::Google)},
      {R"({"type": "project.addAll", "store": {"apple": {}}})", add_all(Store::Apple)},
      {R"({"type": "project.addAll", "store": {"apple": 1}})",
       "invalid type: integer `1`, expected unit"},
      {R"({"type": "project.addAll", "store": {"apple": {"x": 1}}})",
       "invalid type: map, expected unit"},
      {R"({"type": "project.addAll", "store": {"nope": 5}})",
       "unknown variant `nope`, expected `apple` or `google`"},
      {R"({"type": "project.addAll", "store": {}})",
       "invalid value: map, expected map with a single key"},
      {R"({"type": "project.addAll", "store": {"apple": null, "google": null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"type": "project.addAll", "store": 0})",
       "invalid type: integer `0`, expected string or map"},
      {R"({"type": "project.addAll", "store": ["apple"]})",
       "invalid type: sequence, expected string or map"},
      {R"({"type": "project.addAll", "store": "Apple"})",
       "unknown variant `Apple`, expected `apple` or `google`"},
      {R"({"type": "project.addAll", "store": ""})",
       "unknown variant ``, expected `apple` or `google`"},
  };
  expect_actions(cases);
}

TEST(ActionReader, CountsAreUnsigned32BitIntegers) {
  // The project id stays "7" so that each case varies only in count.
  const auto suggest = [](std::optional<std::uint32_t> count) -> Action {
    return KeywordsSuggest{.project_id = "7", .count = count};
  };
  // count takes integers from 0 to 4294967295, the largest u32. 4294967296 and -1 are rejected as
  // values out of range. Any floating-point text, even the whole 2.0, and a numeric string are
  // rejected as wrong types. Null reads as no count.
  const std::vector<ActionCase> cases = {
      {R"({"type": "keywords.suggest", "projectId": "7", "count": 4294967295})",
       suggest(4294967295u)},
      {R"({"type": "keywords.suggest", "projectId": "7", "count": 0})", suggest(0)},
      {R"({"type": "keywords.suggest", "projectId": "7", "count": null})", suggest(std::nullopt)},
      {R"({"type": "keywords.suggest", "projectId": "7", "count": 4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"type": "keywords.suggest", "projectId": "7", "count": -1})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"type": "keywords.suggest", "projectId": "7", "count": 2.0})",
       "invalid type: floating point `2.0`, expected u32"},
      {R"({"type": "keywords.suggest", "projectId": "7", "count": 1e20})",
       "invalid type: floating point `1e20`, expected u32"},
      {R"({"type": "keywords.suggest", "projectId": "7", "count": "3"})",
       R"(invalid type: string "3", expected u32)"},
  };
  expect_actions(cases);
}

TEST(ActionReader, StringsAreDescribedWithEscapes) {
  const std::vector<ActionCase> cases = {
      {R"({"type": "keyword.hide", "id": "5", "hidden": "a\"b\\c\n\u0007é"})",
       R"(invalid type: string "a\"b\\c\n\u{7}é", expected a boolean)"},
      {R"({"type": "keyword.hide", "id": "5", "hidden": "true"})",
       R"(invalid type: string "true", expected a boolean)"},
  };
  expect_actions(cases);
}

TEST(ActionReader, FieldsAloneIgnoreATypeKeyAndNeedAContainer) {
  // Parses the body and passes it to read_action_fields together with a tag given separately.
  const auto fields = [](std::string_view tag, std::string_view json) {
    return read_action_fields(tag, nlohmann::json::parse(json));
  };
  // The body's own "type" names folder.remove, yet the given tag decides, so the result is a
  // ProjectRemove.
  const auto moved = fields("project.remove", R"({"type": "folder.remove", "id": "a"})");
  ASSERT_TRUE(moved.has_value());
  EXPECT_TRUE(*moved == Action(ProjectRemove{.id = "a"}));

  // A scalar body is refused. The error names a struct variant for actions with fields and a unit
  // variant for those without.
  EXPECT_EQ(fields("project.remove", R"("a")").error(),
            R"(invalid type: string "a", expected struct variant Action::ProjectRemove)");
  EXPECT_EQ(fields("alerts.clear", "5").error(),
            "invalid type: integer `5`, expected unit variant Action::AlertsClear");
  // An unknown tag given separately gets the same error as one read from "type".
  EXPECT_EQ(fields("nope", "{}").error(), unknown_tag("nope"));
}

// A tree built by hand may repeat a key, which a parsed value cannot.
quor_core::json::Document object_of(
    std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
  // Each pair becomes a key followed by its string value, between begin_object and end_object, and
  // nothing here checks for repeats.
  quor_core::json::DocumentBuilder builder;
  builder.begin_object();
  for (const auto& [key, text] : entries) {
    builder.add_key(key);
    builder.add_string(text);
  }
  builder.end_object();
  // finish is called on the moved builder, so builder is not used after this line.
  return std::move(builder).finish();
}

TEST(ActionReader, ReadsFromATree) {
  // from_parsed turns the parsed value into a Document, so the sequence form is read through the
  // tree path and must give the same FolderRename.
  const quor_core::json::Document parsed =
      quor_core::json::from_parsed(nlohmann::json::parse(R"(["folder.rename", "4", "Work"])"));
  const auto action = read_action(parsed.root());
  ASSERT_TRUE(action.has_value());
  EXPECT_TRUE(*action == Action(FolderRename{.id = "4", .name = "Work"}));

  // Two "type" keys are reported as a duplicate even though both name alerts.clear.
  const auto twice_type = object_of({{"type", "alerts.clear"}, {"type", "alerts.clear"}});
  EXPECT_EQ(read_action(twice_type.root()).error(), "duplicate field `type`");
  // The repeated id is reported even though both copies stand before the "type" key.
  const auto twice_id = object_of({{"id", "a"}, {"id", "b"}, {"type", "project.remove"}});
  EXPECT_EQ(read_action(twice_id.root()).error(), "duplicate field `id`");
}

}  // namespace
}  // namespace engine::api
