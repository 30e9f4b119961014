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

  // The id may carry a leading blank; it is trimmed before being read.
  ASSERT_TRUE(dispatch(api::KeywordHide{.id = " " + std::to_string(keyword), .hidden = true}));
  // With from_agent true, the change is announced the same way as for the page.
  ASSERT_TRUE(dispatch_action(*engine_, api::KeywordRemove{.id = std::to_string(other.second)},
                              /*from_agent=*/true, {}));

  auto events = drain_events();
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
  ASSERT_TRUE(quor_core::log::set_filter("info,engine::dispatch=debug"));
  LogCapture logs;

  // Not a number, so it is refused as an invalid id before any lookup; the log must not repeat it.
  auto bad_id = dispatch(api::KeywordRemove{.id = "sk-live-4x"});
  auto gone = dispatch(api::KeywordHide{.id = "99", .hidden = true});
  quor_core::log::set_filter("info");

  EXPECT_EQ(bad_id.error(), ApiError::invalid_input("invalid keyword id \"sk-live-4x\""));
  EXPECT_EQ(gone.error(), ApiError(ErrorCode::NotFound, "keyword 99 not found"));
  EXPECT_TRUE(drain_events().empty());
  auto failed = logs.with_message("action failed");
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed[0].fields,
            (decltype(failed[0].fields){{"action", "keyword.remove"}, {"code", "invalid_input"}}));
  EXPECT_EQ(field(failed[1], "action"), "keyword.hide");
}

// Every kind the page is told is still to come answers "unsupported" and
// changes nothing; walking the kinds keeps this true as kinds get built.
TEST_F(EngineTest, AKindNotBuiltYetAnswersUnsupported) {
  const auto tags = not_built_action_tags();
  std::size_t answered = 0;
  // Expands one lambda per index of the Action variant, so every alternative is visited without
  // naming it, and a newly added alternative is covered automatically.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          // Default-constructed; the test expects unsupported whatever the fields hold.
          api::Action action{std::variant_alternative_t<I, api::Action>{}};
          // Built kinds are skipped, and only the listed tags are dispatched.
          if (std::ranges::find(tags, api::action_tag(action)) == tags.end()) return;
          EXPECT_EQ(dispatch(action).error(), unsupported_action(api::action_tag(action)));
          ++answered;
        }(),
        ...);
  }
  (std::make_index_sequence<std::variant_size_v<api::Action>>());
  // Every listed tag matched some alternative, so the list names no tag the variant lacks.
  EXPECT_EQ(answered, tags.size());
  EXPECT_TRUE(drain_events().empty());
}

// The list the page hides controls by never holds a built kind nor a kind
// the host answers.
TEST(NotBuiltActionTags, ListNoBuiltKind) {
  const auto tags = not_built_action_tags();
  // Kinds that are built or answered by the host; none of them may appear in the list.
  for (std::string_view tag : {"project.add", "popularity.connect", "export.board", "job.stop",
                               "updates.check", "optimizer.choose", "alerts.read"}) {
    EXPECT_EQ(std::ranges::find(tags, tag), tags.end()) << tag;
  }
}

TEST_F(EngineTest, SystemKindsReachTheHostWithoutAStateChange) {
  ASSERT_TRUE(dispatch(api::UpdatesCheck{}));
  ASSERT_TRUE(dispatch_command(*engine_, engine_->asset_bundle(), api::UpdatesCheck{}, false, {}));
  EXPECT_EQ(dispatch(api::FeedbackSend{.message = " \n "}).error(),
            ApiError::invalid_input("write a message first"));
  EXPECT_EQ(dispatch(api::UpdatesInstall{}).error().code, ErrorCode::Unsupported);
  // Two update checks give two idle statuses; the refused feedback and the unsupported install
  // give none.
  EXPECT_EQ(drain_events(),
            (std::vector<EngineEvent>{UpdateStatus::idle("0.1.2"), UpdateStatus::idle("0.1.2")}));
}

}  // namespace
}  // namespace engine
