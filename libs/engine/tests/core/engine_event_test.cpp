/*
 * Tests the engine's events: the channel each goes to, and its JSON payload, which must match the
 * types in the API declaration.
 */
#include "engine/core/engine_event.h"

#include <gtest/gtest.h>

#include <array>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/api_decl_json.h"

namespace engine {
namespace {

TEST(EngineEvent, StateChangedNamesProjectsAsDecimalTextsOrNull) {
  // Ids go out as decimal strings, and an empty list becomes null rather than an empty array.
  const std::array<std::int64_t, 2> ids = {7, 12};
  EngineEvent some = StateChanged::of_projects(ids);
  EngineEvent none = StateChanged::of_projects({});

  EXPECT_EQ(channel(some), "state://changed");
  EXPECT_EQ(payload_to_json(some), (nlohmann::json{{"projectIds", {"7", "12"}}}));
  EXPECT_EQ(payload_to_json(none), (nlohmann::json{{"projectIds", nullptr}}));
  EXPECT_TRUE(api::matches_declaration("StateChanged", payload_to_json(some)));
  EXPECT_TRUE(api::matches_declaration("StateChanged", payload_to_json(none)));
}

TEST(EngineEvent, UpdateStatusGoesToItsChannelWithEveryKey) {
  UpdateStatus status = UpdateStatus::idle("0.1.2");
  status.state = UpdateState::Downloading;
  status.latest = "0.2.0";
  status.progress = 40.5;
  EngineEvent event = status;
  EXPECT_EQ(channel(event), "updates://changed");
  EXPECT_TRUE(api::matches_declaration("UpdateStatus", payload_to_json(event)));
  // The dump fixes key order, which is sorted, and shows that unset optional fields appear as
  // null.
  EXPECT_EQ(payload_to_json(event).dump(),
            R"({"current":"0.1.2","error":null,"latest":"0.2.0","notes":null,"progress":40.5,)"
            R"("state":"downloading"})");
}

}  // namespace
}  // namespace engine
