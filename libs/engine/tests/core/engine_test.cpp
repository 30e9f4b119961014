/*
 * Tests the engine built by the fixture and its event channel. The channel delivers an event only
 * to receivers already subscribed when it is sent, and it bounds how far one receiver may fall
 * behind.
 */
#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include "libs/engine/tests/engine_fixture.h"

namespace engine {
namespace {

using testing::EngineTest;

TEST_F(EngineTest, StandsOnTheDatabaseWithTheHttpClockAndTheDefaultHost) {
  EXPECT_EQ(engine_->clock().now(), clock_->now());
  EXPECT_EQ(engine_->host().update_status(), UpdateStatus::idle("0.1.2"));
  EXPECT_EQ(engine_->config().data_dir, dir_.path());
  // One second is the configured job pump poll interval.
  EXPECT_EQ(engine_->config().job_pump_poll, std::chrono::seconds(1));
  EXPECT_TRUE(engine_->db().lock().has_value());
}

TEST_F(EngineTest, AnEventSentBeforeAReceiverSubscribedIsLostToIt) {
  const std::array<std::int64_t, 1> seven = {7};
  emit_projects_changed(*engine_, seven);
  auto late = engine_->events().subscribe();
  emit_projects_changed(*engine_, {});
  // The late receiver sees only the second emit, whose empty list carries no ids.
  EXPECT_EQ(late.try_recv(), EngineEvent(StateChanged{}));
  EXPECT_EQ(late.try_recv().error().kind, RecvError::Kind::Empty);
  EXPECT_EQ(drain_events().size(), 2u);  // the fixture's receiver saw both
}

TEST_F(EngineTest, AListenerThatFalls600EventsBehindLearnsItLostTheOldest88) {
  // 600 emits against a receiver that keeps the newest 512 lose the first 88. The next receive
  // reports that lag, and receiving then resumes at id 89.
  for (std::int64_t id = 1; id <= 600; ++id) emit_projects_changed(*engine_, std::array{id});
  auto lost = events_->try_recv();
  ASSERT_FALSE(lost.has_value());
  EXPECT_EQ(lost.error().kind, RecvError::Kind::Lagged);
  EXPECT_EQ(lost.error().skipped, 88u);
  EXPECT_EQ(events_->try_recv(), EngineEvent(StateChanged{std::vector<std::string>{"89"}}));
}

}  // namespace
}  // namespace engine
