/*
 * Tests the system workflows check_updates, install_update and send_feedback, against a recording
 * host and against the fixture's default host. RecordingHost returns an update answer that tests
 * can set and keeps each feedback it is sent. SystemCommandTest passes that same host to
 * EngineTest, so tests can change and inspect it after the engine is built.
 */
#include "engine/workflows/system.h"

#include <gtest/gtest.h>

#include "libs/engine/tests/engine_fixture.h"
#include "libs/engine/tests/quiet_host.h"

namespace engine {
namespace {

using testing::EngineTest;

// A host that records feedback and answers update checks as told.
class RecordingHost final : public testing::QuietHost {
 public:
  std::expected<UpdateStatus, ApiError> check_updates(std::stop_token) override {
    return check_answer;
  }
  std::expected<void, ApiError> send_feedback(Feedback feedback, std::stop_token) override {
    sent.push_back(std::move(feedback));
    return {};
  }

  // Starts as an idle status for version 9.9.9, and a test replaces it with an error.
  std::expected<UpdateStatus, ApiError> check_answer = UpdateStatus::idle("9.9.9");
  std::vector<Feedback> sent;
};

class SystemCommandTest : public testing::EngineTest {
 protected:
  SystemCommandTest() : SystemCommandTest(std::make_shared<RecordingHost>()) {}
  // Delegating lets the fixture keep its own pointer to the host it hands to EngineTest.
  explicit SystemCommandTest(std::shared_ptr<RecordingHost> host)
      : EngineTest(host), host_(std::move(host)) {}

  std::shared_ptr<RecordingHost> host_;
};

TEST_F(SystemCommandTest, AnUpdateCheckBroadcastsTheStatusOnlyWhenItSucceeds) {
  ASSERT_TRUE(workflows::check_updates(*engine_, {}));
  host_->check_answer = std::unexpected(ApiError(ErrorCode::NetworkError, "offline"));
  EXPECT_EQ(workflows::check_updates(*engine_, {}).error(),
            ApiError(ErrorCode::NetworkError, "offline"));
  // Only the first, successful check produced an event; the failed one broadcast nothing.
  EXPECT_EQ(drain_events(), std::vector<EngineEvent>{UpdateStatus::idle("9.9.9")});
}

TEST_F(SystemCommandTest, FeedbackMustHoldTextAndReachesTheHostUntrimmed) {
  Feedback blank;
  blank.message = " \n\t ";
  // A message of whitespace only is refused before the host is called.
  EXPECT_EQ(workflows::send_feedback(*engine_, blank, /*from_agent=*/false, {}).error(),
            ApiError::invalid_input("write a message first"));
  EXPECT_TRUE(host_->sent.empty());

  Feedback idea;
  idea.kind = api::FeedbackKind::Idea;
  idea.message = "  dark mode please  ";
  ASSERT_TRUE(workflows::send_feedback(*engine_, idea, /*from_agent=*/false, {}));
  ASSERT_EQ(host_->sent.size(), 1u);
  EXPECT_EQ(host_->sent[0].message, "  dark mode please  ");
  // Sending feedback emits no event.
  EXPECT_TRUE(drain_events().empty());
}

TEST_F(EngineTest, WithTheDefaultHostUpdatesAreIdleAndInstallsUnsupported) {
  ASSERT_TRUE(workflows::check_updates(*engine_, {}));
  // The default host reports idle with its own version.
  EXPECT_EQ(drain_events(), std::vector<EngineEvent>{UpdateStatus::idle("0.1.2")});
  EXPECT_EQ(workflows::install_update(*engine_, /*from_agent=*/false, {}).error(),
            ApiError(ErrorCode::Unsupported, "updates are handled by the desktop app"));
  Feedback bug;
  bug.message = "crash";
  EXPECT_EQ(workflows::send_feedback(*engine_, bug, /*from_agent=*/false, {}).error().code,
            ErrorCode::Unsupported);
}

}  // namespace
}  // namespace engine
