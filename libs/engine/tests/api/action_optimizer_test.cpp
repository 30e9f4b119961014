/*
 * Checks how optimizer actions are read into records or rejected: starting, asking for more
 * options, adding, updating and removing options, choosing, localizing, per-locale edits,
 * clearing, publishing, copy edits and export. Each case pairs an object- or array-form text with
 * the expected record or the exact error text, and expect_actions runs the table. Nested Listing
 * and ListingPatch values are read from objects or positional arrays. kProviders and listing()
 * keep the expected values short.
 */
#include <gtest/gtest.h>

#include <vector>

#include "libs/engine/tests/action_cases.h"

namespace engine::api {
namespace {

using Texts = std::vector<std::string>;

// This is the tail of the error for an unknown AI provider. It lists the same four providers the
// integration tests spell out, so a change to the provider enumeration means editing both.
constexpr std::string_view kProviders =
    "expected one of `claude_code`, `codex`, `opencode`, `ollama`";

// Builds a Listing with only the locale set and every other member default-constructed, which is
// what the reader is expected to produce when the input gives just a locale.
quor_core::Listing listing(std::string locale) {
  quor_core::Listing out;
  out.locale = std::move(locale);
  return out;
}

// ai and directions are optional, and null reads as absent. An array longer than the declared
// fields reports the count after the tag, so five values give 5 against 4. One value is too short
// because locale is required. count is required and may not be null, yet 0 is accepted with no
// lower bound. corePhrases is required, and an empty list is accepted, but a bare string or a
// non-string element is not.
TEST(OptimizerActions, StartMoreAndChoose) {
  const std::vector<ActionCase> cases = {
      {R"({"type": "optimizer.start", "projectId": "3", "locale": "en-US"})",
       OptimizerStart{.project_id = "3", .locale = "en-US"}},
      {R"({"type": "optimizer.start", "projectId": "3", "locale": "en-US", "ai": null,
           "directions": null})",
       OptimizerStart{.project_id = "3", .locale = "en-US"}},
      {R"({"type": "optimizer.start", "projectId": "3", "locale": "en-US", "ai": "ollama"})",
       OptimizerStart{.project_id = "3", .locale = "en-US", .ai = quor_core::AiProviderId::Ollama}},
      {R"({"type": "optimizer.start", "projectId": "3", "locale": "en-US", "ai": "gpt"})",
       "unknown variant `gpt`, " + std::string(kProviders)},
      {R"({"type": "optimizer.start", "projectId": "3"})", "missing field `locale`"},
      {R"(["optimizer.start", "p"])",
       "invalid length 1, expected struct variant Action::OptimizerStart with 4 elements"},
      {R"(["optimizer.start", "p", "en-US", null, null, 1])",
       "invalid length 5, expected 4 elements in sequence"},
      {R"({"type": "optimizer.more", "projectId": "3"})", "missing field `count`"},
      {R"({"type": "optimizer.more", "projectId": "3", "count": null})",
       "invalid type: null, expected u32"},
      {R"({"type": "optimizer.more", "projectId": "3", "count": 0})",
       OptimizerMore{.project_id = "3", .count = 0}},
      {R"(["optimizer.more", "3", 2])", OptimizerMore{.project_id = "3", .count = 2}},
      {R"(["optimizer.more", "3"])",
       "invalid length 1, expected struct variant Action::OptimizerMore with 3 elements"},
      {R"({"type": "optimizer.option.remove", "projectId": "3", "optionId": "9"})",
       OptimizerOptionRemove{.project_id = "3", .option_id = "9"}},
      {R"(["optimizer.option.remove", "3", "9", "x"])",
       "invalid length 3, expected 2 elements in sequence"},
      {R"({"type": "optimizer.choose", "projectId": "3", "optionId": "9"})",
       "missing field `corePhrases`"},
      {R"({"type": "optimizer.choose", "projectId": "3", "optionId": "9", "corePhrases": []})",
       OptimizerChoose{.project_id = "3", .option_id = "9", .core_phrases = {}}},
      {R"({"type": "optimizer.choose", "projectId": "3", "optionId": "9", "corePhrases": "a"})",
       R"(invalid type: string "a", expected a sequence)"},
      {R"({"type": "optimizer.choose", "projectId": "3", "optionId": "9", "corePhrases": [1]})",
       "invalid type: integer `1`, expected a string"},
  };
  expect_actions(cases);
}

// Listing keys are camelCase, so "short_description" is ignored as an unknown key rather than
// read, and "subtitle": null is the same as leaving it out. A positional Listing has 7 slots, in
// which slot 2 is title, slot 5 short_description and slot 7 promotional_text, as the array case
// that matches full shows. Trailing slots may be dropped down to the locale, but an empty array
// fails because locale is required, and 8 values are too many. In option.update the listing may be
// an object inside the array form, and its unknown "label" key is ignored.
TEST(OptimizerActions, ListingsOfOptions) {
  quor_core::Listing full = listing("de-DE");
  full.title = "T";
  // Set to an empty string rather than left unset, so both the object and array cases must keep ""
  // instead of dropping it.
  full.short_description = "";
  full.promotional_text = "P";
  const std::vector<ActionCase> cases = {
      {R"({"type": "optimizer.option.add", "projectId": "3", "listing": {"locale": "en-US"}})",
       OptimizerOptionAdd{.project_id = "3", .listing = listing("en-US")}},
      {R"({"type": "optimizer.option.add", "projectId": "3", "label": "Mine",
           "listing": {"locale": "en-US", "subtitle": null, "short_description": "x"}})",
       OptimizerOptionAdd{.project_id = "3", .listing = listing("en-US"), .label = "Mine"}},
      {R"({"type": "optimizer.option.add", "projectId": "3",
           "listing": {"locale": "de-DE", "title": "T", "shortDescription": "",
                       "promotionalText": "P"}})",
       OptimizerOptionAdd{.project_id = "3", .listing = full}},
      {R"(["optimizer.option.add", "3", ["de-DE", "T", null, null, "", null, "P"]])",
       OptimizerOptionAdd{.project_id = "3", .listing = full}},
      {R"(["optimizer.option.add", "3", ["en-US"]])",
       OptimizerOptionAdd{.project_id = "3", .listing = listing("en-US")}},
      {R"(["optimizer.option.add", "3", []])",
       "invalid length 0, expected struct Listing with 7 elements"},
      {R"(["optimizer.option.add", "3", ["a", null, null, null, null, null, null, null]])",
       "invalid length 8, expected 7 elements in sequence"},
      {R"({"type": "optimizer.option.add", "projectId": "3", "listing": {"title": "T"}})",
       "missing field `locale`"},
      {R"({"type": "optimizer.option.add", "projectId": "3", "listing": null})",
       "invalid type: null, expected struct Listing"},
      {R"({"type": "optimizer.option.add", "projectId": "3",
           "listing": {"locale": "en-US", "title": 5}})",
       "invalid type: integer `5`, expected a string"},
      // The listing's own error wins over the action's missing field.
      {R"({"type": "optimizer.option.update", "listing": {"keywords": 1}})",
       "invalid type: integer `1`, expected a string"},
      {R"({"type": "optimizer.option.update", "projectId": "3"})", "missing field `optionId`"},
      {R"(["optimizer.option.update", "3", "9", {"locale": "fr-FR", "label": "x"}])",
       OptimizerOptionUpdate{.project_id = "3", .option_id = "9", .listing = listing("fr-FR")}},
  };
  expect_actions(cases);
}

// Every optimizer.localize field except projectId is optional, and null reads as absent. scope
// also accepts the map form {"all": null}, but names are case-sensitive, so "All" fails.
// locale.set needs fields to be an object or array: {} or [] gives an empty patch. An unknown
// "locale" key inside the patch is ignored. The patch's array form has 6 slots, title first and
// subtitle second, so 7 values fail. locale.pick needs 4 values and clear needs 1, and for a
// single field the message says "element".
TEST(OptimizerActions, LocalizeAndLocales) {
  ListingPatch title_only;
  title_only.title = "T";
  // Copies title_only and adds a subtitle, matching the two-slot array ["T", "S"] below.
  ListingPatch title_subtitle = title_only;
  title_subtitle.subtitle = "S";
  const std::vector<ActionCase> cases = {
      {R"({"type": "optimizer.localize", "projectId": "7"})", OptimizerLocalize{.project_id = "7"}},
      {R"({"type": "optimizer.localize", "projectId": "7", "remaining": null, "scope": null,
           "locales": null})",
       OptimizerLocalize{.project_id = "7"}},
      {R"({"type": "optimizer.localize", "projectId": "7", "locales": [], "remaining": false,
           "scope": {"all": null}})",
       OptimizerLocalize{
           .project_id = "7", .locales = Texts{}, .remaining = false, .scope = LocalizeScope::All}},
      {R"({"type": "optimizer.localize", "projectId": "7", "scope": "All"})",
       "unknown variant `All`, expected `markets` or `all`"},
      {R"({"type": "optimizer.localize", "projectId": "7", "remaining": "true"})",
       R"(invalid type: string "true", expected a boolean)"},
      {R"({"type": "optimizer.localize", "projectId": "7", "locales": ["fr-FR", 3]})",
       "invalid type: integer `3`, expected a string"},
      {R"(["optimizer.localize"])",
       "invalid length 0, expected struct variant Action::OptimizerLocalize with 5 elements"},
      {R"({"type": "optimizer.locale.set", "projectId": "7"})", "missing field `locale`"},
      {R"({"type": "optimizer.locale.set", "projectId": "7", "locale": "de"})",
       "missing field `fields`"},
      {R"({"type": "optimizer.locale.set", "projectId": "7", "locale": "de", "fields": null})",
       "invalid type: null, expected struct ListingPatch"},
      {R"({"type": "optimizer.locale.set", "projectId": "7", "locale": "de", "fields": "Title"})",
       R"(invalid type: string "Title", expected struct ListingPatch)"},
      {R"({"type": "optimizer.locale.set", "projectId": "7", "locale": "de", "fields": {}})",
       OptimizerLocaleSet{.project_id = "7", .locale = "de", .fields = {}}},
      {R"({"type": "optimizer.locale.set", "projectId": "7", "locale": "de",
           "fields": {"locale": "fr", "title": "T", "subtitle": null}})",
       OptimizerLocaleSet{.project_id = "7", .locale = "de", .fields = title_only}},
      {R"({"type": "optimizer.locale.set", "projectId": "7", "locale": "de",
           "fields": {"title": 5}})",
       "invalid type: integer `5`, expected a string"},
      {R"(["optimizer.locale.set", "7", "de", ["T", "S"]])",
       OptimizerLocaleSet{.project_id = "7", .locale = "de", .fields = title_subtitle}},
      {R"(["optimizer.locale.set", "7", "de", []])",
       OptimizerLocaleSet{.project_id = "7", .locale = "de", .fields = {}}},
      {R"(["optimizer.locale.set", "7", "de", [null, null, null, null, null, null, null]])",
       "invalid length 7, expected 6 elements in sequence"},
      {R"({"type": "optimizer.locale.pick", "projectId": "7", "locale": "de", "keyword": "k"})",
       "missing field `phrase`"},
      {R"(["optimizer.locale.pick", "7", "de-DE", "sleep"])",
       "invalid length 3, expected struct variant Action::OptimizerLocalePick with 4 elements"},
      {R"(["optimizer.clear"])",
       "invalid length 0, expected struct variant Action::OptimizerClear with 1 element"},
      {R"(["optimizer.clear", "7", "8"])", "invalid length 2, expected 1 element in sequence"},
  };
  expect_actions(cases);
}

// versionString is optional, may be null, and must be a string. In copy.set's array form
// description comes before promotional text, and an explicit false for publishDescription is kept
// as set. Rewrite fields keep their order and duplicates, and accept string or map forms. Their
// names are snake_case, so "promotionalText" fails even though keys here are camelCase. A map-form
// enumeration accepts {} as its unit value, as with {"codex": {}} and {"xlsx": {}}, while {"csv":
// 1} fails. Format names are case-sensitive, and format is required in both forms.
TEST(OptimizerActions, PublishCopyAndExport) {
  const std::vector<ActionCase> cases = {
      {R"({"type": "optimizer.publish", "projectId": "7", "versionString": null})",
       OptimizerPublish{.project_id = "7"}},
      {R"({"type": "optimizer.publish", "projectId": "7", "versionString": 2})",
       "invalid type: integer `2`, expected a string"},
      {R"(["optimizer.publish", "7", "2.4", "x"])",
       "invalid length 3, expected 2 elements in sequence"},
      {R"({"type": "optimizer.copy.set", "projectId": "7", "publishDescription": false,
           "description": ""})",
       OptimizerCopySet{.project_id = "7", .description = "", .publish_description = false}},
      {R"(["optimizer.copy.set", "7", null, "P"])",
       OptimizerCopySet{.project_id = "7", .promotional_text = "P"}},
      {R"({"type": "optimizer.copy.rewrite", "projectId": "7",
           "fields": ["promotional_text", {"description": null}, "description"]})",
       OptimizerCopyRewrite{.project_id = "7",
                            .fields = std::vector{CopyField::PromotionalText,
                                                  CopyField::Description, CopyField::Description}}},
      {R"({"type": "optimizer.copy.rewrite", "projectId": "7", "fields": ["promotionalText"]})",
       "unknown variant `promotionalText`, expected `description` or `promotional_text`"},
      {R"({"type": "optimizer.copy.rewrite", "projectId": "7", "fields": [null]})",
       "invalid type: null, expected string or map"},
      {R"({"type": "optimizer.copy.rewrite", "projectId": "7", "fields": "description"})",
       R"(invalid type: string "description", expected a sequence)"},
      {R"({"type": "optimizer.copy.rewrite", "projectId": "7", "fields": [], "ai": {"codex": {}}})",
       OptimizerCopyRewrite{.project_id = "7",
                            .fields = std::vector<CopyField>{},
                            .ai = quor_core::AiProviderId::Codex}},
      {R"({"type": "optimizer.export", "projectId": "7", "format": {"xlsx": {}}})",
       OptimizerExport{.project_id = "7", .format = ExportFormat::Xlsx}},
      {R"({"type": "optimizer.export", "projectId": "7", "format": "CSV"})",
       "unknown variant `CSV`, expected one of `csv`, `xlsx`, `json`"},
      {R"({"type": "optimizer.export", "projectId": "7", "format": 1})",
       "invalid type: integer `1`, expected string or map"},
      {R"({"type": "optimizer.export", "projectId": "7", "format": {"csv": 1}})",
       "invalid type: integer `1`, expected unit"},
      {R"({"type": "optimizer.export", "projectId": "7"})", "missing field `format`"},
      {R"(["optimizer.export", "7"])",
       "invalid length 1, expected struct variant Action::OptimizerExport with 2 elements"},
  };
  expect_actions(cases);
}

}  // namespace
}  // namespace engine::api
