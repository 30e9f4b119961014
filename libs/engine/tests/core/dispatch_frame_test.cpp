/*
 * Tests the helpers around a command's dispatch: finishing arm changes, naming an unsupported
 * action, and entering with the engine's asset bundle.
 */
#include "engine/core/dispatch_frame.h"

#include <gtest/gtest.h>

#include "engine/core/store_clients.h"
#include "libs/engine/tests/engine_fixture.h"
#include "quor-core/text/generic_words.h"

namespace engine {
namespace {

using testing::EngineTest;

// Wraps a StateChanged so that expected event lists compare by value.
EngineEvent changed(std::optional<std::vector<std::string>> ids) {
  return StateChanged{std::move(ids)};
}

TEST_F(EngineTest, ArmsWithoutAProjectAnnounceNullAndSilentArmsNothing) {
  // no_project emits one StateChanged with null ids and silent emits nothing, so exactly one event
  // is drained.
  ASSERT_TRUE(finish_arm(*engine_, ArmChanges::no_project()));
  ASSERT_TRUE(finish_arm(*engine_, ArmChanges::silent()));
  EXPECT_EQ(drain_events(), std::vector<EngineEvent>{changed(std::nullopt)});
}

TEST(UnsupportedAction, NamesTheTag) {
  EXPECT_EQ(unsupported_action("check.run"),
            ApiError(ErrorCode::Unsupported, "\"check.run\" is not supported in this build yet"));
}

// An entry works with the engine's bundle, whose generic words are its
// tables' list, also given to the Play client's choice of cards.
TEST_F(EngineTest, EnteringACommandTakesTheBundleAndItsGenericWords) {
  auto bundle = enter_with_bundle(*engine_);
  EXPECT_EQ(bundle, engine_->asset_bundle());
  ASSERT_FALSE(bundle->scoring.generic_words.empty());
  // Each listed generic word must be in the bundle's lookup set and also in the Google client's
  // config.
  for (const std::string& word : bundle->scoring.generic_words) {
    EXPECT_TRUE(bundle->generic_words.contains(word)) << word;
    EXPECT_TRUE(engine_->store_clients().google.config().generic_words.contains(word)) << word;
  }
  // An ordinary word is not in the set.
  EXPECT_FALSE(bundle->generic_words.contains("photo"));
}

}  // namespace
}  // namespace engine
