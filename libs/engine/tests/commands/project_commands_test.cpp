/*
 * Tests the folder and project commands dispatched through the engine: creating, renaming and
 * removing folders, moving projects into, within and out of a folder, and updating a project's
 * name, brief and check schedule. The fixture reads rows straight from the repositories under the
 * database lock and turns drained engine events into JSON payloads. Each test therefore checks
 * both the stored state and the change notices. Refused commands are expected to leave storage as
 * it was and to emit no event.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "libs/engine/tests/engine_fixture.h"
#include "storage/repos/folders.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/settings.h"

namespace engine {
namespace {

namespace repos = storage::repos;
using testing::EngineTest;

// Builds the expected StateChanged payload: null projectIds for folder-only changes, otherwise one
// decimal text, so 7 gives {"projectIds":["7"]}.
nlohmann::json project_changed(std::optional<std::int64_t> project) {
  if (!project) return {{"projectIds", nullptr}};
  return {{"projectIds", {std::to_string(*project)}}};
}

class ProjectCommandsTest : public EngineTest {
 protected:
  repos::Project project(std::int64_t id) {
    auto lock = engine_->db().lock();
    // The result is dereferenced without a check, so the id must exist.
    return *repos::get_project(**lock, id);
  }
  std::vector<repos::Folder> folders() {
    auto lock = engine_->db().lock();
    return *repos::list_folders(**lock);
  }
  std::int64_t add_folder(const std::string& name) {
    EXPECT_TRUE(dispatch(api::FolderCreate{.name = name}));
    // Takes the new folder to be the last one listed.
    return folders().back().id;
  }
  std::vector<nlohmann::json> payloads() {
    std::vector<nlohmann::json> out;
    for (const auto& event : drain_events()) out.push_back(payload_to_json(event));
    return out;
  }
};

TEST_F(ProjectCommandsTest, FoldersAreCreatedRenamedAndRemovedAnnouncingNoProject) {
  // The padded name checks trimming, and the later steps show that removal does not renumber
  // positions.
  std::int64_t first = add_folder("  Games  ");
  std::int64_t second = add_folder("Tools");
  ASSERT_TRUE(dispatch(api::FolderRemove{.id = std::to_string(first)}));
  // first took position 0 and second took 1. After first is removed the highest position is 1, so
  // third gets 2 and second keeps 1.
  std::int64_t third = add_folder("Later");
  ASSERT_TRUE(dispatch(api::FolderRename{.id = std::to_string(second), .name = " Kit "}));

  auto stored = folders();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].name, "Kit");
  EXPECT_EQ(stored[0].position, 1);
  EXPECT_EQ(stored[1].id, third);
  EXPECT_EQ(stored[1].position, 2);  // max + 1, never renumbered
  // Three creates, one remove and one rename give five events, and each names no project.
  EXPECT_EQ(payloads(), std::vector<nlohmann::json>(5, project_changed(std::nullopt)));
}

TEST_F(ProjectCommandsTest, FolderRefusals) {
  struct Case {
    api::Action action;
    ApiError error;
  };
  // Each case must fail with exactly this error. The blank name is spaces and a tab, and 201
  // characters is one past the limit.
  const std::vector<Case> cases = {
      {api::FolderCreate{.name = " \t "}, ApiError::invalid_input("folder name must not be empty")},
      {api::FolderCreate{.name = std::string(201, 'x')},
       ApiError::invalid_input("A folder name can be at most 200 characters.")},
      {api::FolderRename{.id = "9", .name = "x"},
       ApiError(ErrorCode::NotFound, "folder 9 not found")},
      {api::FolderRename{.id = "x", .name = "y"},
       ApiError::invalid_input("invalid folder id \"x\"")},
      {api::FolderRemove{.id = "9"}, ApiError(ErrorCode::NotFound, "folder 9 not found")},
  };
  for (const auto& c : cases) {
    auto result = dispatch(c.action);
    ASSERT_FALSE(result) << api::action_tag(c.action);
    EXPECT_EQ(result.error(), c.error);
  }
  // No refused command may create a row or announce a change.
  EXPECT_TRUE(folders().empty());
  EXPECT_TRUE(drain_events().empty());
}

TEST_F(ProjectCommandsTest, MoveOrdersTheTargetFolderAndLeavingAFolderKeepsTheProject) {
  std::int64_t folder = add_folder("F");
  std::vector<std::int64_t> ids;
  for (const char* app : {"1", "2", "3"}) ids.push_back(add_project_with_keyword(app, "k").first);
  // Drops the events from the setup so that only the moves are counted.
  drain_events();
  auto move = [&](std::int64_t id, std::optional<std::string> to,
                  std::optional<std::string> before) {
    return dispatch(api::ProjectMove{
        .id = std::to_string(id), .folder_id = std::move(to), .before_id = std::move(before)});
  };
  const std::string f = std::to_string(folder);
  // ids[0] enters the folder first. ids[1] is then placed before it and takes position 0, which
  // pushes ids[0] to 1. ids[2] names itself as the anchor and lands last at 2.
  ASSERT_TRUE(move(ids[0], f, std::nullopt));
  ASSERT_TRUE(move(ids[1], f, std::to_string(ids[0])));
  ASSERT_TRUE(move(ids[2], f, std::to_string(ids[2])));  // itself: last
  EXPECT_EQ(project(ids[1]).position, 0);
  EXPECT_EQ(project(ids[0]).position, 1);
  EXPECT_EQ(project(ids[2]).position, 2);
  // A blank folder id counts as no folder, so the project leaves the folder.
  ASSERT_TRUE(move(ids[0], " ", std::nullopt));
  EXPECT_EQ(project(ids[0]).folder_id, std::nullopt);
  // A before_id that names no project still lets the move succeed.
  ASSERT_TRUE(move(ids[1], std::nullopt, "999"));
  EXPECT_EQ(project(ids[1]).folder_id, std::nullopt);
  auto events = payloads();
  // Five successful moves give five events, and the fourth is ids[0] leaving the folder.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[3], project_changed(ids[0]));

  // A missing folder is a conflict, a non-numeric id is invalid input and a missing project is not
  // found. None of these moves ids[2] out of the folder or emits an event.
  EXPECT_EQ(move(ids[2], "777", std::nullopt).error().code, ErrorCode::Conflict);
  EXPECT_EQ(move(ids[2], "x", std::nullopt).error(),
            ApiError::invalid_input("invalid folder id \"x\""));
  EXPECT_EQ(move(55, f, std::nullopt).error(),
            ApiError(ErrorCode::NotFound, "project 55 not found"));
  EXPECT_EQ(project(ids[2]).folder_id, folder);
  EXPECT_TRUE(drain_events().empty());
}

TEST_F(ProjectCommandsTest, UpdateTrimsClearsAndKeeps) {
  std::int64_t id = add_project_with_keyword("1", "k").first;
  const std::string text_id = std::to_string(id);
  // Name and brief are stored trimmed.
  ASSERT_TRUE(dispatch(api::ProjectUpdate{.id = text_id,
                                          .name = " Calm ",
                                          .brief = " a brief ",
                                          .auto_check = quor_core::CheckSchedule::Weekly}));
  EXPECT_EQ(project(id).name, "Calm");
  EXPECT_EQ(project(id).brief, "a brief");
  EXPECT_EQ(project(id).auto_check, quor_core::CheckSchedule::Weekly);
  // An update that sets no fields leaves the brief as it was.
  ASSERT_TRUE(dispatch(api::ProjectUpdate{.id = text_id, .name = std::nullopt}));
  EXPECT_EQ(project(id).brief, "a brief");
  // A blank brief clears it to nullopt, while a blank name is refused below.
  ASSERT_TRUE(dispatch(api::ProjectUpdate{.id = text_id, .brief = "  "}));
  EXPECT_EQ(project(id).brief, std::nullopt);
  EXPECT_EQ(payloads(), std::vector<nlohmann::json>(3, project_changed(id)));

  EXPECT_EQ(dispatch(api::ProjectUpdate{.id = text_id, .name = "  "}).error(),
            ApiError::invalid_input("project name must not be empty"));
  // 4001 characters of two bytes each.
  std::string long_brief;
  // The limit is counted in characters: 4001 two-byte characters make 8002 bytes and are refused
  // as one over 4000.
  for (int i = 0; i < 4001; ++i) long_brief += "\u00e9";
  EXPECT_EQ(dispatch(api::ProjectUpdate{.id = text_id, .brief = long_brief}).error(),
            ApiError::invalid_input("brief exceeds 4000 characters"));
  // Zero is refused as an invalid id rather than reported as not found.
  EXPECT_EQ(dispatch(api::ProjectUpdate{.id = "0"}).error(),
            ApiError::invalid_input("invalid project id \"0\""));
  EXPECT_TRUE(drain_events().empty());
}

}  // namespace
}  // namespace engine
