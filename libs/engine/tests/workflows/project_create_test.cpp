/*
 * Tests the project creation workflows. insert_new_project reads an app id or store link, picks
 * the main country, merges markets with the store's defaults, trims and limits the brief, and
 * validates the request. insert_project_with_markets refuses duplicates inside its insert
 * transaction. insert_brainstorm_project creates an idea project with no app id. Each fixture
 * helper takes the database lock for one repository call, and set_default_markets writes the
 * per-store defaults that creation merges in. The refusal tests check project_count, so a failed
 * insert is shown to write nothing.
 */
#include "engine/workflows/project_create.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/engine/tests/engine_fixture.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/settings.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using quor_core::Store;
using testing::EngineTest;

class ProjectCreateTest : public EngineTest {
 protected:
  repos::Project project(std::int64_t id) {
    auto lock = engine_->db().lock();
    return *repos::get_project(**lock, id);
  }
  std::vector<std::string> markets(std::int64_t id) {
    auto lock = engine_->db().lock();
    return *repos::list_project_markets(**lock, id);
  }
  std::size_t project_count() {
    auto lock = engine_->db().lock();
    return repos::list_projects(**lock)->size();
  }
  // Defaults are stored per store under that store's key, so Apple and Google keep separate lists.
  void set_default_markets(Store store, std::vector<std::string> codes) {
    auto lock = engine_->db().lock();
    ASSERT_TRUE(repos::write_default_markets(**lock, repos::default_markets_key(store), codes,
                                             clock_->now()));
  }
};

TEST_F(ProjectCreateTest, ALinkGivesTheAppIdAndTheMainMarket) {
  set_default_markets(Store::Apple, {"de", "gb", "fr"});
  // The link's country "gb" becomes the main country and the first market. The defaults follow
  // with duplicates dropped, giving gb, de, fr. The name falls back to the app id, and a blank
  // brief becomes no brief.
  auto id = insert_new_project(*engine_,
                               {.store = Store::Apple,
                                .app_id_or_url = "https://apps.apple.com/gb/app/calm/id571800810",
                                .kind = api::AddKind::Competitor,
                                .brief = "  "});
  ASSERT_TRUE(id) << id.error().message;
  auto stored = project(*id);
  EXPECT_EQ(stored.name, "571800810");
  EXPECT_EQ(stored.store_app_id, "571800810");
  EXPECT_EQ(stored.kind, repos::ProjectKind::Competitor);
  EXPECT_EQ(stored.main_country, "gb");
  EXPECT_EQ(stored.brief, std::nullopt);
  EXPECT_EQ(markets(*id), (std::vector<std::string>{"gb", "de", "fr"}));

  // A country the store does not serve leaves "us"; given markets repeat it once.
  auto play = insert_new_project(
      *engine_, {.store = Store::Google,
                 .app_id_or_url = "https://play.google.com/store/apps/details?id=com.a.b&gl=zz",
                 .markets = std::vector<std::string>{"DE", "us", "de"}});
  ASSERT_TRUE(play) << play.error().message;
  EXPECT_EQ(project(*play).main_country, "us");
  EXPECT_EQ(markets(*play), (std::vector<std::string>{"us", "de"}));
}

TEST_F(ProjectCreateTest, TheBriefIsCountedInCharacters) {
  std::string brief;
  // 4000 copies of a two-byte UTF-8 character: 8000 bytes but 4000 characters. The surrounding
  // spaces are trimmed before counting.
  for (int i = 0; i < 4000; ++i) brief += "\u00e9";
  auto accepted = insert_new_project(
      *engine_, {.store = Store::Apple, .app_id_or_url = "1", .brief = " " + brief + " "});
  ASSERT_TRUE(accepted) << accepted.error().message;
  EXPECT_EQ(project(*accepted).brief, brief);

  // One more character makes 4001, so the request is refused.
  auto refused = insert_new_project(
      *engine_, {.store = Store::Apple, .app_id_or_url = "2", .brief = brief + "x"});
  EXPECT_EQ(refused.error(), ApiError::invalid_input("the brief is limited to 4000 characters"));
  EXPECT_EQ(project_count(), 1u);
}

TEST_F(ProjectCreateTest, RefusalsWriteNothing) {
  auto first = insert_new_project(*engine_, {.store = Store::Apple, .app_id_or_url = "42"});
  ASSERT_TRUE(first);
  struct Case {
    ProjectRequest request;
    ApiError error;
  };
  // An empty expected message means only the error code is compared, as in the unknown-folder
  // case.
  const std::vector<Case> cases = {
      // Tracked already, whatever the kind and however it is named.
      {{.store = Store::Apple,
        .app_id_or_url = "https://apps.apple.com/us/app/x/id42",
        .kind = api::AddKind::Competitor},
       ApiError(ErrorCode::Conflict, "42 is already tracked")},
      {{.store = Store::Apple, .app_id_or_url = "x"},
       ApiError::invalid_input("invalid input: 'x': relative URL without a base")},
      {{.store = Store::Apple, .app_id_or_url = "7", .markets = std::vector<std::string>{"xx"}},
       ApiError::invalid_input("unknown apple market \"xx\"")},
      {{.store = Store::Apple, .app_id_or_url = "7", .folder_id = "f1"},
       ApiError::invalid_input("invalid folder id \"f1\"")},
      {{.store = Store::Apple, .app_id_or_url = "7", .folder_id = "404"},
       ApiError(ErrorCode::Conflict, "")},
  };
  for (const auto& c : cases) {
    auto result = insert_new_project(*engine_, c.request);
    ASSERT_FALSE(result) << c.request.app_id_or_url;
    EXPECT_EQ(result.error().code, c.error.code);
    if (!c.error.message.empty()) {
      EXPECT_EQ(result.error(), c.error);
    }
  }
  EXPECT_EQ(project_count(), 1u);
}

TEST_F(ProjectCreateTest, TheDuplicateCheckRunsInsideTheInsertTransaction) {
  // What a concurrent add that passed every earlier step would write.
  auto project_values =
      repos::NewProject(Store::Apple, repos::ProjectKind::Mine, "99", "us").with_store_app_id("99");
  ASSERT_TRUE(insert_project_with_markets(*engine_, project_values, {"us"}));
  auto second = insert_project_with_markets(*engine_, project_values, {"us", "de"});
  EXPECT_EQ(second.error(), ApiError(ErrorCode::Conflict, "99 is already tracked"));
  EXPECT_EQ(project_count(), 1u);
}

TEST_F(ProjectCreateTest, ABrainstormedIdeaIsTrackedFromUs) {
  // No given markets and no Apple defaults, so the markets are just "us". The brief is trimmed.
  auto idea = insert_brainstorm_project(*engine_, Store::Apple, "  a calm app  ", std::nullopt);
  ASSERT_TRUE(idea) << idea.error().message;
  auto stored = project(*idea);
  EXPECT_EQ(stored.name, "New idea");
  EXPECT_EQ(stored.kind, repos::ProjectKind::Brainstorm);
  EXPECT_EQ(stored.store_app_id, std::nullopt);
  EXPECT_EQ(stored.brief, "a calm app");
  EXPECT_EQ(markets(*idea), (std::vector<std::string>{"us"}));

  auto repeated =
      insert_brainstorm_project(*engine_, Store::Apple, "x", std::vector<std::string>{"DE", "de"});
  ASSERT_TRUE(repeated);
  EXPECT_EQ(markets(*repeated), (std::vector<std::string>{"us", "de"}));
  set_default_markets(Store::Google, {"de", "us", "fr"});
  auto defaults = insert_brainstorm_project(*engine_, Store::Google, "x", std::nullopt);
  ASSERT_TRUE(defaults);
  // The Google defaults de, us, fr are reordered so "us" leads.
  EXPECT_EQ(markets(*defaults), (std::vector<std::string>{"us", "de", "fr"}));

  EXPECT_EQ(insert_brainstorm_project(*engine_, Store::Apple, " \n ", std::nullopt).error(),
            ApiError::invalid_input("describe the app idea first"));
  // Three of the four brainstorm calls succeeded; the blank brief wrote nothing.
  EXPECT_EQ(project_count(), 3u);
}

}  // namespace
}  // namespace engine::workflows
