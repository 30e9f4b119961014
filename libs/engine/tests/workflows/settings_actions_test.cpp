/*
 * Tests the settings-save action sent through the dispatcher. An accepted save changes the running
 * engine at once: parallelism, check pacing and AI pool capacity. It also stores the values, emits
 * one StateChanged and wakes the job pump. A refused save does none of these. The restart part
 * builds a new slow-paced HTTP client and checks that Engine::create restores the stored pacing
 * and AI capacity from the database.
 */
#include "engine/workflows/settings_actions.h"

#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/dispatch/dispatch.h"
#include "engine/settings/settings_storage.h"
#include "libs/engine/tests/engine_fixture.h"
#include "platform/memory_secret_storage.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using testing::EngineTest;

// Parses the raw text and dispatches it as a non-agent SettingsSave. Malformed JSON throws from
// nlohmann::json::parse instead of returning an error.
std::expected<void, ApiError> save(const Engine& engine, std::string_view incoming) {
  return dispatch_action(engine, api::SettingsSave{api::JsonValue(nlohmann::json::parse(incoming))},
                         /*from_agent=*/false, {});
}

// The pacing of store requests without a policy: 0.85 s when fast.
bool paces_fast(const store_http::PacedHttpClient& http) {
  // The key passed is arbitrary. An estimate under one second counts as fast.
  return http.limiter().interval_estimate("any") < 1s;
}

TEST_F(EngineTest, SavingSettingsAppliesThemAndWakesTheJobPump) {
  // The pool starts at capacity 2, so the 3 checked below shows the save resized it while the
  // engine was running.
  EXPECT_EQ(engine_->ai_pool()->stats().capacity, 2u);
  ASSERT_TRUE(save(*engine_, R"({"parallelApps": 3, "checkSpeed": "fast", "aiConcurrency": 3})"));

  EXPECT_EQ(drain_events(), std::vector<EngineEvent>{StateChanged{}});
  // A zero-length wait succeeds only if the save had already signalled the pump.
  EXPECT_TRUE(engine_->pump_wake().wait_for(0s));
  EXPECT_TRUE(paces_fast(engine_->http()));
  EXPECT_EQ(engine_->ai_pool()->stats().capacity, 3u);
  EXPECT_EQ(settings::load_app_settings(engine_->db())->parallel_apps, 3u);

  // A later start paces as the stored settings say.
  auto http = store_http::PacedHttpClient::build({}, clock_);
  ASSERT_TRUE(http);
  // The new client starts slow, so fast pacing after create can only come from the stored
  // settings.
  EXPECT_FALSE(paces_fast(*http));
  auto restarted = Engine::create(EngineConfig{}, engine_->db(), *http,
                                  std::make_shared<platform::MemorySecretStorage>());
  ASSERT_TRUE(restarted);
  EXPECT_TRUE(paces_fast((*restarted)->http()));
  EXPECT_EQ((*restarted)->ai_pool()->stats().capacity, 3u);
}

TEST_F(EngineTest, ARefusedSaveAppliesNothing) {
  // parallelApps 9 is out of range, so the valid checkSpeed in the same save must not be applied
  // either.
  EXPECT_EQ(save(*engine_, R"({"parallelApps": 9, "checkSpeed": "fast"})").error(),
            ApiError::invalid_input("parallelApps must be between 1 and 4"));
  EXPECT_TRUE(drain_events().empty());
  EXPECT_FALSE(engine_->pump_wake().wait_for(0s));
  EXPECT_FALSE(paces_fast(engine_->http()));
}

}  // namespace
}  // namespace engine
