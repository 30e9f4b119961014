#pragma once

// An engine standing on a fresh temporary database, with a fixed clock, an
// in-memory secret storage and a receiver of its events.
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/action.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "libs/storage/tests/storage_fixture.h"
#include "platform/memory_secret_storage.h"
#include "quor-core/clock.h"

namespace engine::testing {

class EngineTest : public ::testing::Test {
 protected:
  // `host` replaces the DefaultHost when given; `config` gets the data
  // folder of the test.
  explicit EngineTest(std::shared_ptr<HostServices> host = nullptr, EngineConfig config = {});

  // Replaces the engine by a new one on the same database file (a restart),
  // built with `config` (its data folder set to the test's).
  void open_engine(EngineConfig config = {});

  // A new App Store project with one keyword; returns {project, keyword}.
  std::pair<std::int64_t, std::int64_t> add_project_with_keyword(const std::string& app_id,
                                                                 const std::string& label);

  // Runs `action` as the page does (not as an agent over the bridge).
  std::expected<void, ApiError> dispatch(api::Action action);

  // Every event received so far, in order; fails the test on a lag.
  std::vector<EngineEvent> drain_events();

  storage::testing::TempDir dir_;
  std::shared_ptr<HostServices> host_override_;
  // Replaces the engine's alert sender at the next open_engine.
  std::shared_ptr<AlertSender> alerts_override_;
  // Makes the engine's AI providers from the next open_engine on.
  AiProviderMaker ai_providers_override_;
  // Which AI programs count as installed from the next open_engine on: by
  // default none, whatever this computer has.
  AiInstalled ai_installed_override_ = [](ai::AiProviderId) { return false; };
  // The secret storage of every engine the test opens; it outlives a
  // restart, as the user's keyring does.
  std::shared_ptr<platform::SecretStorage> secrets_ =
      std::make_shared<platform::MemorySecretStorage>();
  std::shared_ptr<quor_core::ManualClock> clock_ =
      std::make_shared<quor_core::ManualClock>(1'700'000'000'000);
  std::shared_ptr<Engine> engine_;
  std::optional<BroadcastReceiver<EngineEvent>> events_;
};

}  // namespace engine::testing
