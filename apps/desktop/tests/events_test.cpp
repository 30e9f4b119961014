#include "shell/events.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "apps/desktop/tests/fake_app.h"
#include "quor-core/log.h"

namespace vantorium_desktop_lib {
namespace {

engine::EngineEvent changed(std::int64_t id) {
  const std::int64_t ids[] = {id};
  return engine::StateChanged::of_projects(ids);
}

TEST(EventForwarding, ALaggingForwarderWarnsThenAsksForAFullRereadAndGoesOn) {
  std::vector<quor_core::log::Record> warnings;
  quor_core::log::set_observer([&](const quor_core::log::Record& record) {
    if (record.level == quor_core::log::Level::Warn) warnings.push_back(record);
  });
  desktop_tests::FakeApp app;
  std::optional<engine::BroadcastSender<engine::EngineEvent>> events(std::in_place, 512);
  auto receiver = events->subscribe();
  for (std::int64_t id = 1; id <= 600; ++id) events->send(changed(id));
  events.reset();  // every sender gone: the forwarder ends after the last kept event
  forward_engine_events(app, std::move(receiver), {});
  quor_core::log::set_observer(nullptr);

  const auto emitted = app.events();
  ASSERT_EQ(emitted.size(), 513u);
  EXPECT_EQ(emitted[0].channel, "state://changed");
  EXPECT_EQ(emitted[0].payload, (nlohmann::json{{"projectIds", nullptr}}));
  EXPECT_EQ(emitted[1].payload, (nlohmann::json{{"projectIds", {"89"}}}));
  EXPECT_EQ(emitted[512].payload, (nlohmann::json{{"projectIds", {"600"}}}));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].message, "event forwarder lagged");
  EXPECT_EQ(warnings[0].fields, (std::vector<std::pair<std::string, std::string>>{{"n", "88"}}));
}

TEST(EventForwarding, AFailedEmissionIsLoggedWithItsChannel) {
  std::vector<quor_core::log::Record> warnings;
  quor_core::log::set_observer([&](const quor_core::log::Record& record) {
    if (record.level == quor_core::log::Level::Warn) warnings.push_back(record);
  });
  desktop_tests::FakeApp app;
  app.fail_emits = true;
  emit_engine_event(app, engine::UpdateStatus::idle("0.1.2"));
  quor_core::log::set_observer(nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].message, "cannot emit event");
  EXPECT_EQ(warnings[0].fields[0],
            (std::pair<std::string, std::string>{"channel", "updates://changed"}));
}

}  // namespace
}  // namespace vantorium_desktop_lib
