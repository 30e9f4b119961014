#include "engine/alerts/alert_sender.h"

#include <gtest/gtest.h>

#include <vector>

#include "libs/engine/tests/engine_fixture.h"
#include "storage/repos/settings.h"

namespace engine {
namespace {

using AlertSenderTest = testing::EngineTest;

TEST_F(AlertSenderTest, TheDefaultSenderNeverReportsADeliveryItDidNotMake) {
  const std::vector<AlertLine> lines{{"Notes", "notes app", "us", std::nullopt, 4}};
  UndeliverableAlerts sender;
  EXPECT_TRUE(sender.send_alert_summary(*engine_, kInstantAlertsTitle, {}));
  EXPECT_TRUE(sender.send_alert_summary(*engine_, kInstantAlertsTitle, lines));

  storage::repos::StoredAlertChannels channels;
  channels.email = true;
  ASSERT_TRUE(storage::repos::write_alert_channels(engine_->db(), engine_->clock(), channels));
  EXPECT_TRUE(sender.send_alert_summary(*engine_, kInstantAlertsTitle, {}));
  EXPECT_EQ(sender.send_alert_summary(*engine_, kInstantAlertsTitle, lines).error().code,
            ErrorCode::Unsupported);
}

}  // namespace
}  // namespace engine
