/*
 * Tests finish_arm, which takes an ArmResult and publishes a StateChanged event scoped by what the
 * arm reports changed; if the arm failed, it returns the error and publishes nothing. keyword_arm
 * wraps the keyword command functions into ArmResults. The file also checks the text of
 * unsupported_action, and that entering a command installs the bundle's generic words into
 * quor_core's generic-word check.
 */
#include "engine/dispatch_frame.h"

#include <gtest/gtest.h>

#include "engine/keyword_commands.h"
#include "libs/engine/tests/engine_fixture.h"
#include "quor-core/text/generic_words.h"
#include "storage/repos/keywords.h"

namespace engine {
namespace {

using testing::EngineTest;

// Builds an expected event; nullopt stands for a change not tied to any project.
EngineEvent changed(std::optional<std::vector<std::string>> ids) {
  return StateChanged{std::move(ids)};
}

// The arm result as the frame sees it: the keyword's project, announced.
ArmResult keyword_arm(std::expected<std::int64_t, ApiError> project) {
  // Passes a command's error through unchanged, and otherwise reports its project id as the
  // change.
  if (!project) return std::unexpected(std::move(project).error());
  return ArmChanges::of_project(*project);
}

TEST_F(EngineTest, ASuccessfulKeywordArmAnnouncesTheKeywordsProject) {
  auto [project, keyword] = add_project_with_keyword("111", "photo editor");
  auto other = add_project_with_keyword("222", "video editor");

  ASSERT_TRUE(finish_arm(
      *engine_, keyword_arm(set_keyword_hidden(*engine_, " " + std::to_string(keyword), true))));
  ASSERT_TRUE(finish_arm(
      *engine_, keyword_arm(remove_keyword_locked(*engine_, std::to_string(other.second)))));

  EXPECT_EQ(drain_events(), (std::vector<EngineEvent>{
                                changed(std::vector<std::string>{std::to_string(project)}),
                                changed(std::vector<std::string>{std::to_string(other.first)}),
                            }));
  auto lock = engine_->db().lock();
  EXPECT_TRUE(storage::repos::get_keyword(**lock, keyword)->hidden);
  EXPECT_FALSE(storage::repos::get_keyword(**lock, other.second).has_value());
}

TEST_F(EngineTest, AFailedArmReturnsItsErrorAndAnnouncesNothing) {
  auto [project, keyword] = add_project_with_keyword("111", "photo editor");
  // Removes the keyword first, so the later hide finds nothing.
  ASSERT_TRUE(remove_keyword_locked(*engine_, std::to_string(keyword)));

  // Id 0 is refused as an invalid id rather than reported as not found.
  auto bad_id = finish_arm(*engine_, keyword_arm(set_keyword_hidden(*engine_, "0", true)));
  EXPECT_EQ(bad_id.error(), ApiError::invalid_input("invalid keyword id \"0\""));
  auto gone = finish_arm(*engine_,
                         keyword_arm(set_keyword_hidden(*engine_, std::to_string(keyword), true)));
  EXPECT_EQ(gone.error(),
            ApiError("not_found", "keyword " + std::to_string(keyword) + " not found"));
  EXPECT_TRUE(drain_events().empty());
}

TEST_F(EngineTest, ArmsWithoutAProjectAnnounceNullAndSilentArmsNothing) {
  // no_project announces a change with null ids, and silent announces nothing, so a single event
  // is drained.
  ASSERT_TRUE(finish_arm(*engine_, ArmChanges::no_project()));
  ASSERT_TRUE(finish_arm(*engine_, ArmChanges::silent()));
  EXPECT_EQ(drain_events(), std::vector<EngineEvent>{changed(std::nullopt)});
}

TEST(UnsupportedAction, NamesTheTag) {
  EXPECT_EQ(unsupported_action("check.run"),
            ApiError("unsupported", "\"check.run\" is not supported in this build yet"));
}

TEST_F(EngineTest, EnteringACommandInstallsTheBundlesGenericWords) {
  auto bundle = enter_with_bundle(*engine_);
  // The returned bundle equals the engine's own.
  EXPECT_EQ(bundle, engine_->asset_bundle());
  ASSERT_FALSE(bundle->scoring.generic_words.empty());
  // Every listed word must then pass quor_core::is_generic_word.
  for (const std::string& word : bundle->scoring.generic_words) {
    EXPECT_TRUE(quor_core::is_generic_word(word)) << word;
  }
}

}  // namespace
}  // namespace engine
