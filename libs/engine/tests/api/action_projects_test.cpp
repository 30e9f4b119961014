/*
 * Table tests for reading project and folder actions. Each case pairs a JSON text with either the
 * action it must read as or the exact error text, and the cases are handed to expect_actions. Each
 * action is tried in both forms: an object whose "type" key holds the tag, and a sequence whose
 * first element is the tag and whose remaining elements are the fields in declared order. The
 * cases fix which fields are required, which may be null or left out, and the wording and
 * precedence of each error.
 */
#include <gtest/gtest.h>

#include <vector>

#include "libs/engine/tests/action_cases.h"

namespace engine::api {
namespace {

using quor_core::Store;
using Texts = std::vector<std::string>;
using quor_core::CheckSchedule;

// kind takes either the name "mine" or the object form {"competitor": null}. Both store and kind
// names are case-sensitive.
TEST(ProjectActions, Add) {
  // Used three times below, because an absent optional field, an explicit null and a short
  // sequence must all read back as this same value.
  const ProjectAdd mine{.store = Store::Apple, .app_id_or_url = "123", .kind = AddKind::Mine};
  // An empty appIdOrUrl and the padded brief " b " are kept as given, and an empty markets list
  // stays distinct from an absent one. In a sequence only store, appIdOrUrl and kind are needed.
  // So ["project.add", "apple", "123"] fails with length 2, since the tag is not counted, while
  // four elements pass. Too few and too many elements give differently worded errors. With both
  // store and kind missing, store is the one reported.
  const std::vector<ActionCase> cases = {
      {R"({"type": "project.add", "store": "apple", "appIdOrUrl": "123", "kind": "mine"})", mine},
      {R"({"type": "project.add", "store": "apple", "appIdOrUrl": "123", "kind": "mine",
           "folderId": null, "markets": null, "brief": null})",
       mine},
      {R"({"type": "project.add", "store": "google", "appIdOrUrl": "", "kind": {"competitor": null},
           "folderId": "2", "markets": [], "brief": " b "})",
       ProjectAdd{.store = Store::Google,
                  .app_id_or_url = "",
                  .kind = AddKind::Competitor,
                  .folder_id = "2",
                  .markets = Texts{},
                  .brief = " b "}},
      {R"({"type": "project.add", "store": "apple", "appIdOrUrl": "1", "kind": "rival"})",
       "unknown variant `rival`, expected `mine` or `competitor`"},
      {R"({"type": "project.add", "store": "Apple", "appIdOrUrl": "1", "kind": "mine"})",
       "unknown variant `Apple`, expected `apple` or `google`"},
      {R"({"type": "project.add", "appIdOrUrl": "1"})", "missing field `store`"},
      {R"({"type": "project.add", "store": "apple", "kind": "mine", "brief": "b"})",
       "missing field `appIdOrUrl`"},
      {R"({"type": "project.add", "store": "apple", "appIdOrUrl": "1", "kind": "mine",
           "markets": "us"})",
       R"(invalid type: string "us", expected a sequence)"},
      {R"({"type": "project.add", "store": "apple", "appIdOrUrl": "1", "kind": "mine",
           "markets": ["us", 1]})",
       "invalid type: integer `1`, expected a string"},
      {R"(["project.add", "apple", "123"])",
       "invalid length 2, expected struct variant Action::ProjectAdd with 6 elements"},
      {R"(["project.add", "apple", "123", "mine"])", mine},
      {R"(["project.add", "apple", "123", "mine", null, ["us", "de"]])",
       ProjectAdd{.store = Store::Apple,
                  .app_id_or_url = "123",
                  .kind = AddKind::Mine,
                  .markets = Texts{"us", "de"}}},
      {R"(["project.add", "apple", "1", "mine", null, null, null, 8])",
       "invalid length 7, expected 6 elements in sequence"},
  };
  expect_actions(cases);
}

TEST(ProjectActions, BrainstormUpdateAndMarkets) {
  // brainstorm needs store and brief, and store is reported first when both are gone; an empty
  // brief is valid. For update, a null autoCheck equals an absent one, and "weekly" reads the same
  // as {"weekly": {}}. The sequence ["project.update", "4", null, "b", "off"] shows the field
  // order id, name, brief, autoCheck. For markets the list is required, a null is an error rather
  // than absence, and duplicates and order are kept as sent.
  const std::vector<ActionCase> cases = {
      {R"({"type": "project.brainstorm", "store": "google"})", "missing field `brief`"},
      {R"({"type": "project.brainstorm"})", "missing field `store`"},
      {R"({"type": "project.brainstorm", "store": "google", "brief": ""})",
       ProjectBrainstorm{.store = Store::Google, .brief = ""}},
      {R"(["project.brainstorm", "apple", "idea", ["fr"]])",
       ProjectBrainstorm{.store = Store::Apple, .brief = "idea", .markets = Texts{"fr"}}},
      {R"({"type": "project.update", "id": "4"})", ProjectUpdate{.id = "4"}},
      {R"({"type": "project.update", "id": "4", "autoCheck": null})", ProjectUpdate{.id = "4"}},
      {R"({"type": "project.update", "id": "4", "autoCheck": "weekly"})",
       ProjectUpdate{.id = "4", .auto_check = CheckSchedule::Weekly}},
      {R"({"type": "project.update", "id": "4", "autoCheck": {"weekly": {}}, "name": "N"})",
       ProjectUpdate{.id = "4", .name = "N", .auto_check = CheckSchedule::Weekly}},
      {R"({"type": "project.update", "id": "4", "autoCheck": "hourly"})",
       "unknown variant `hourly`, expected one of `inherit`, `off`, `daily`, `weekly`, "
       "`biweekly`, `monthly`"},
      {R"(["project.update", "4", null, "b", "off"])",
       ProjectUpdate{.id = "4", .brief = "b", .auto_check = CheckSchedule::Off}},
      {R"({"type": "project.markets", "id": "4"})", "missing field `markets`"},
      {R"({"type": "project.markets"})", "missing field `id`"},
      {R"({"type": "project.markets", "id": "4", "markets": null})",
       "invalid type: null, expected a sequence"},
      {R"({"type": "project.markets", "id": "4", "markets": []})",
       ProjectMarkets{.id = "4", .markets = {}}},
      {R"(["project.markets", "4", ["de", "us", "de"]])",
       ProjectMarkets{.id = "4", .markets = {"de", "us", "de"}}},
  };
  expect_actions(cases);
}

// The folder of "project.move" may be null but its element must be there.
TEST(ProjectActions, MoveAndTheRest) {
  // The move sequence needs id and folderId, so ["project.move", "4"] fails, while a trailing
  // beforeId may be left out. remove skips unknown keys but rejects a numeric id. folder.create
  // takes an empty name, and folder.rename needs both id and name in either form.
  const std::vector<ActionCase> cases = {
      {R"({"type": "project.move", "id": "4"})", ProjectMove{.id = "4"}},
      {R"({"type": "project.move", "id": "4", "folderId": null})", ProjectMove{.id = "4"}},
      {R"(["project.move", "4"])",
       "invalid length 1, expected struct variant Action::ProjectMove with 3 elements"},
      {R"(["project.move", "4", null])", ProjectMove{.id = "4"}},
      {R"(["project.move", "4", "f", "5"])",
       ProjectMove{.id = "4", .folder_id = "f", .before_id = "5"}},
      {R"({"type": "project.remove", "id": 4})", "invalid type: integer `4`, expected a string"},
      {R"({"type": "project.remove", "id": "4", "extra": [1]})", ProjectRemove{.id = "4"}},
      {R"(["project.resync", "4"])", ProjectResync{.id = "4"}},
      {R"({"type": "folder.create", "name": ""})", FolderCreate{.name = ""}},
      {R"({"type": "folder.rename", "id": "1", "name": 5})",
       "invalid type: integer `5`, expected a string"},
      {R"({"type": "folder.rename"})", "missing field `id`"},
      {R"(["folder.rename", "1"])",
       "invalid length 1, expected struct variant Action::FolderRename with 2 elements"},
      {R"(["folder.remove", "1"])", FolderRemove{.id = "1"}},
  };
  expect_actions(cases);
}

}  // namespace
}  // namespace engine::api
