#include "engine/dispatch/dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/dispatch_frame.h"
#include "libs/engine/tests/engine_fixture.h"
#include "storage/repos/keywords.h"

namespace engine {
namespace {

using storage::testing::field;
using storage::testing::LogCapture;
using testing::EngineTest;

TEST_F(EngineTest, ASuccessfulActionAnnouncesTheChangedProject) {
  auto [project, keyword] = add_project_with_keyword("111", "photo editor");
  auto other = add_project_with_keyword("222", "video editor");

  // The id's leading blank is accepted, because it is trimmed before being read.
  ASSERT_TRUE(dispatch(api::KeywordHide{.id = " " + std::to_string(keyword), .hidden = true}));
  ASSERT_TRUE(dispatch_action(*engine_, api::KeywordRemove{.id = std::to_string(other.second)},
                              /*from_agent=*/true, {}));

  auto events = drain_events();
  // One event per action, in dispatch order.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(channel(events[0]), "state://changed");
  EXPECT_EQ(payload_to_json(events[0]),
            (nlohmann::json{{"projectIds", {std::to_string(project)}}}));
  EXPECT_EQ(payload_to_json(events[1]),
            (nlohmann::json{{"projectIds", {std::to_string(other.first)}}}));
  auto lock = engine_->db().lock();
  EXPECT_TRUE(storage::repos::get_keyword(**lock, keyword)->hidden);
  EXPECT_FALSE(storage::repos::get_keyword(**lock, other.second).has_value());
}

TEST_F(EngineTest, AFailedActionAnnouncesNothingAndLogsOnlyItsTagAndCode) {
  // Raises engine::dispatch to debug so the failure lines are captured; the filter goes back to
  // info right after both dispatches.
  ASSERT_TRUE(quor_core::log::set_filter("info,engine::dispatch=debug"));
  LogCapture logs;

  auto bad_id = dispatch(api::KeywordRemove{.id = "sk-live-4x"});
  auto gone = dispatch(api::KeywordHide{.id = "99", .hidden = true});
  quor_core::log::set_filter("info");

  EXPECT_EQ(bad_id.error(), ApiError::invalid_input("invalid keyword id \"sk-live-4x\""));
  EXPECT_EQ(gone.error(), ApiError(ErrorCode::NotFound, "keyword 99 not found"));
  EXPECT_TRUE(drain_events().empty());
  auto failed = logs.with_message("action failed");
  ASSERT_EQ(failed.size(), 2u);
  // Exactly these two fields are logged, so the rejected id text is not among them.
  EXPECT_EQ(failed[0].fields,
            (decltype(failed[0].fields){{"action", "keyword.remove"}, {"code", "invalid_input"}}));
  EXPECT_EQ(field(failed[1], "action"), "keyword.hide");
}

TEST_F(EngineTest, SystemKindsReachTheHostWithoutAStateChange) {
  ASSERT_TRUE(dispatch(api::UpdatesCheck{}));
  ASSERT_TRUE(dispatch_command(*engine_, engine_->asset_bundle(), api::UpdatesCheck{}, false, {}));
  EXPECT_EQ(dispatch(api::FeedbackSend{.message = " \n "}).error(),
            ApiError::invalid_input("write a message first"));
  EXPECT_EQ(dispatch(api::UpdatesInstall{}).error().code, ErrorCode::Unsupported);
  // Each update check yields one idle status for 0.1.2; the refused feedback and the unsupported
  // install add none.
  EXPECT_EQ(drain_events(),
            (std::vector<EngineEvent>{UpdateStatus::idle("0.1.2"), UpdateStatus::idle("0.1.2")}));
}

}  // namespace
}  // namespace engine
