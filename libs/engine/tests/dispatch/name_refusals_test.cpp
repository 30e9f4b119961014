// The names and labels the user types are refused in words before they
// reach the database: over the length a name may have, or holding a
// character that a one-line name cannot show (a NUL, a direction override,
// a tab in a name). A name of exactly the limit is taken, and a tab in a
// keyword or search phrase is the space between two words.
#include <gmock/gmock.h>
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
    bool phrase;  // white space collapses into single spaces
  };
  const std::string project = std::to_string(project_);
  const std::string keyword = std::to_string(keyword_);
  const std::string folder = std::to_string(folder_);
  const std::vector<Target> targets = {
      {[](std::string name) { return api::FolderCreate{.name = std::move(name)}; },
       "A folder name can be at most 200 characters.",
       "A folder name can't contain control characters.", 'f', false},
      {[&](std::string name) { return api::FolderRename{.id = folder, .name = std::move(name)}; },
       "A folder name can be at most 200 characters.",
       "A folder name can't contain control characters.", 'r', false},
      {[&](std::string name) { return api::ProjectUpdate{.id = project, .name = std::move(name)}; },
       "A project name can be at most 200 characters.",
       "A project name can't contain control characters.", 'p', false},
      {[&](std::string label) {
         return api::KeywordAdd{.project_id = project, .label = std::move(label)};
       },
       "A keyword can be at most 200 characters.", "A keyword can't contain control characters.",
       'a', true},
      {[&](std::string label) {
         return api::KeywordUpdate{.id = keyword, .label = std::move(label)};
       },
       "A keyword can be at most 200 characters.", "A keyword can't contain control characters.",
       'u', true},
      {[&](std::string phrase) {
         return api::TermSet{.keyword_id = keyword, .market = "de", .phrase = std::move(phrase)};
       },
       "A search phrase can be at most 200 characters.",
       "A search phrase can't contain control characters.", 's', true},
  };
  enum class Expect { Accepted, TooLong, Controls, AcceptedAsPhrase };
  struct Input {
    std::function<std::string(char filler)> text;
    Expect expect;
  };
  const std::vector<Input> inputs = {
      {[](char filler) { return std::string(500, filler); }, Expect::TooLong},
      {[](char filler) { return std::string(200, filler); }, Expect::Accepted},
      {[](char) { return "\0"s; }, Expect::Controls},
      {[](char) { return "Calm\u202Egnihton"s; }, Expect::Controls},
      {[](char filler) { return "Calm\t"s + filler; }, Expect::AcceptedAsPhrase},
  };
  for (const Target& target : targets) {
    for (const Input& input : inputs) {
      const api::Action action = target.action(input.text(target.filler));
      SCOPED_TRACE(api::action_tag(action));
      const auto result = dispatch(action);
      Expect expect = input.expect;
      if (expect == Expect::AcceptedAsPhrase)
        expect = target.phrase ? Expect::Accepted : Expect::Controls;
      switch (expect) {
        case Expect::AcceptedAsPhrase:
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
  // Only the names of the limit were stored, and the labels with a tab as
  // phrases of two words.
  auto lock = engine_->db().lock();
  EXPECT_EQ(storage::repos::list_folders(**lock)->size(), 2u);
  const auto keywords = storage::repos::list_keywords(**lock, project_);
  ASSERT_TRUE(keywords);
  std::vector<std::string> labels;
  for (const auto& keyword : *keywords) labels.push_back(keyword.label);
  EXPECT_THAT(labels, ::testing::UnorderedElementsAre(std::string(200, 'a'), "calm a", "calm u"));
}

}  // namespace
}  // namespace engine
