/*
 * Checks how keyword add, update, hide, remove and localize actions, and suggestion, term,
 * check-run and popularity-fetch actions, are read from object and array form into records or
 * exact error texts. The case tables are run through the shared expect_actions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "libs/engine/tests/action_cases.h"

namespace engine::api {
namespace {

using Texts = std::vector<std::string>;

// Labels are kept verbatim, trailing space included. section reads from a string or from a one-key
// map such as {"listing": null}. localize must be a JSON boolean, so the string "true" fails. A
// wholly empty keyword.add reports projectId, the first declared field. hidden is required, so
// neither null nor an array stopping after the id is accepted.
TEST(KeywordActions, AddUpdateHideRemove) {
  const std::vector<ActionCase> cases = {
      {R"({"type": "keyword.add", "projectId": "7", "label": "Sleep ", "localize": true,
           "section": "idea"})",
       KeywordAdd{.project_id = "7",
                  .label = "Sleep ",
                  .localize = true,
                  .section = quor_core::KeywordSection::Idea}},
      {R"(["keyword.add", "7", "sleep", false, {"listing": null}])",
       KeywordAdd{
           .project_id = "7", .label = "sleep", .section = quor_core::KeywordSection::Listing}},
      {R"({"type": "keyword.add", "projectId": "7", "label": "s", "localize": true})",
       "missing field `section`"},
      {R"({"type": "keyword.add"})", "missing field `projectId`"},
      {R"({"type": "keyword.add", "projectId": "7", "label": "s", "localize": true,
           "section": "hidden"})",
       "unknown variant `hidden`, expected `listing` or `idea`"},
      {R"({"type": "keyword.add", "projectId": "7", "label": "s", "localize": "true",
           "section": "idea"})",
       R"(invalid type: string "true", expected a boolean)"},
      {R"({"type": "keyword.update"})", "missing field `id`"},
      {R"(["keyword.update", "5", "new"])", KeywordUpdate{.id = "5", .label = "new"}},
      {R"({"type": "keyword.hide", "id": "5", "hidden": null})",
       "invalid type: null, expected a boolean"},
      {R"(["keyword.hide", "5"])",
       "invalid length 1, expected struct variant Action::KeywordHide with 2 elements"},
      {R"(["keyword.hide", "5", true])", KeywordHide{.id = "5", .hidden = true}},
      {R"(["keyword.remove", "5", "x"])", "invalid length 2, expected 1 element in sequence"},
      {R"({"type": "keyword.localize", "id": "5"})", KeywordLocalize{.id = "5"}},
      {R"(["keyword.localize", "5", ["de"]])", KeywordLocalize{.id = "5", .markets = Texts{"de"}}},
  };
  expect_actions(cases);
}

// count must be an integer u32, so 2.5 fails. Keys are case-sensitive, so "ProjectId" leaves
// projectId missing, and projectId must be a string. In check.run's array form, force sits after
// markets, so ["check.run", "7", null, true] sets force with markets unset, and false is kept as
// set rather than dropped. popularity.fetch needs both projectId and markets.
TEST(KeywordActions, SuggestTermCheckAndFetch) {
  const std::vector<ActionCase> cases = {
      {R"({"type": "keywords.suggest", "projectId": "7"})", KeywordsSuggest{.project_id = "7"}},
      {R"(["keywords.suggest", "7", 3, "sleep"])",
       KeywordsSuggest{.project_id = "7", .count = 3, .hint = "sleep"}},
      {R"({"type": "keywords.suggest", "projectId": "7", "count": 2.5})",
       "invalid type: floating point `2.5`, expected u32"},
      {R"({"type": "term.set", "keywordId": "5", "market": "de", "phrase": ""})",
       TermSet{.keyword_id = "5", .market = "de", .phrase = ""}},
      {R"({"type": "term.set", "keywordId": "5", "market": ["de"], "phrase": "x"})",
       "invalid type: sequence, expected a string"},
      {R"({"type": "check.run", "projectId": "7"})", CheckRun{.project_id = "7"}},
      {R"({"type": "check.run", "projectId": "7", "force": null, "markets": null})",
       CheckRun{.project_id = "7"}},
      {R"({"type": "check.run", "projectId": "7", "markets": []})",
       CheckRun{.project_id = "7", .markets = Texts{}}},
      {R"({"type": "check.run", "ProjectId": "7"})", "missing field `projectId`"},
      {R"({"type": "check.run", "projectId": 7})", "invalid type: integer `7`, expected a string"},
      {R"(["check.run", "7"])", CheckRun{.project_id = "7"}},
      {R"(["check.run", "7", null, true])", CheckRun{.project_id = "7", .force = true}},
      {R"(["check.run", "7", null, false])", CheckRun{.project_id = "7", .force = false}},
      {R"({"type": "popularity.fetch", "projectId": "7", "markets": ["us", "de"]})",
       PopularityFetch{.project_id = "7", .markets = Texts{"us", "de"}}},
      {R"(["popularity.fetch"])",
       "invalid length 0, expected struct variant Action::PopularityFetch with 2 elements"},
  };
  // Each table is independent: a case's expectation depends only on its own input text.
  expect_actions(cases);
}

}  // namespace
}  // namespace engine::api
