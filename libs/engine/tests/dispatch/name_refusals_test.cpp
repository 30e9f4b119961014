// The names and labels the user types are refused in words before they
// reach the database: over the length a name may have, or holding a
// character that a one-line name cannot show (a NUL, a tab, a direction
// override). A name of exactly the limit is taken.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "libs/engine/tests/engine_fixture.h"
#include "storage/repos/folders.h"
#include "storage/repos/keywords.h"

namespace engine {
namespace {

using namespace std::string_literals;
using testing::EngineTest;

class NameRefusalsTest : public EngineTest {
 protected:
  NameRefusalsTest() {
    std::tie(project_, keyword_) = add_project_with_keyword("1", "sleep sounds");
    EXPECT_TRUE(dispatch(api::FolderCreate{.name = "Games"}));
    auto lock = engine_->db().lock();
    folder_ = storage::repos::list_folders(**lock)->at(0).id;
  }

  std::int64_t project_ = 0;
  std::int64_t keyword_ = 0;
  std::int64_t folder_ = 0;
};

TEST_F(NameRefusalsTest, EachTypedNameIsRefusedWithASentenceNamingWhatToChange) {
  struct Target {
    std::function<api::Action(std::string)> action;
    std::string too_long;
    std::string controls;
    char filler;  // of the accepted name, so that labels do not clash
  };
  const std::string project = std::to_string(project_);
  const std::string keyword = std::to_string(keyword_);
  const std::string folder = std::to_string(folder_);
  const std::vector<Target> targets = {
      {[](std::string name) { return api::FolderCreate{.name = std::move(name)}; },
       "A folder name can be at most 200 characters.",
       "A folder name can't contain control characters.", 'f'},
      {[&](std::string name) { return api::FolderRename{.id = folder, .name = std::move(name)}; },
       "A folder name can be at most 200 characters.",
       "A folder name can't contain control characters.", 'r'},
      {[&](std::string name) { return api::ProjectUpdate{.id = project, .name = std::move(name)}; },
       "A project name can be at most 200 characters.",
       "A project name can't contain control characters.", 'p'},
      {[&](std::string label) {
         return api::KeywordAdd{.project_id = project, .label = std::move(label)};
       },
       "A keyword can be at most 200 characters.", "A keyword can't contain control characters.",
       'a'},
      {[&](std::string label) {
         return api::KeywordUpdate{.id = keyword, .label = std::move(label)};
       },
       "A keyword can be at most 200 characters.", "A keyword can't contain control characters.",
       'u'},
      {[&](std::string phrase) {
         return api::TermSet{.keyword_id = keyword, .market = "de", .phrase = std::move(phrase)};
       },
       "A search phrase can be at most 200 characters.",
       "A search phrase can't contain control characters.", 's'},
  };
  enum class Expect { Accepted, TooLong, Controls };
  struct Input {
    std::function<std::string(char filler)> text;
    Expect expect;
  };
  const std::vector<Input> inputs = {
      {[](char filler) { return std::string(500, filler); }, Expect::TooLong},
      {[](char filler) { return std::string(200, filler); }, Expect::Accepted},
      {[](char) { return "\0"s; }, Expect::Controls},
      {[](char) { return "Calm\u202Egnihton"s; }, Expect::Controls},
      {[](char) { return "Calm\tDown"s; }, Expect::Controls},
  };
  for (const Target& target : targets) {
    for (const Input& input : inputs) {
      const api::Action action = target.action(input.text(target.filler));
      SCOPED_TRACE(api::action_tag(action));
      const auto result = dispatch(action);
      switch (input.expect) {
        case Expect::Accepted:
          EXPECT_TRUE(result) << result.error().message;
          break;
        case Expect::TooLong:
          EXPECT_EQ(result, std::unexpected(ApiError::invalid_input(target.too_long)));
          break;
        case Expect::Controls:
          EXPECT_EQ(result, std::unexpected(ApiError::invalid_input(target.controls)));
          break;
      }
    }
  }
  // Only the names of the limit were stored.
  auto lock = engine_->db().lock();
  EXPECT_EQ(storage::repos::list_folders(**lock)->size(), 2u);
  EXPECT_EQ(storage::repos::list_keywords(**lock, project_)->size(), 2u);
}

}  // namespace
}  // namespace engine
