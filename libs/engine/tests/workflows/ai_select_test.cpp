#include "engine/workflows/ai_select.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/dispatch/dispatch.h"
#include "engine/settings/settings_storage.h"
#include "libs/engine/tests/engine_fixture.h"
#include "tests/fakes/scoped_env.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using quor_core::AiProviderId;
using testing::EngineTest;

constexpr std::string_view kNotFound = "That copy is not one of the installations Vantorium found.";

// An agent copy that discovery finds: an executable file on a PATH that
// holds nothing else, and a HOME without installer folders.
class AiSelectTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fs::create_directories(dir_.path() / "bin");
    fs::create_directories(dir_.path() / "home");
    env_.set("PATH", (dir_.path() / "bin").string()).set("HOME", (dir_.path() / "home").string());
    codex_ = install("codex");
    claude_ = install("claude");
  }

  std::string install(std::string_view program) {
    const fs::path path = dir_.path() / "bin" / program;
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }

  std::expected<void, ApiError> dispatch(api::Action action) {
    return dispatch_action(*engine_, std::move(action), /*from_agent=*/false, {});
  }

  std::expected<void, ApiError> save(nlohmann::json incoming) {
    return dispatch(api::SettingsSave{api::JsonValue(std::move(incoming))});
  }

  settings::Settings stored() { return *settings::load_app_settings(engine_->db()); }

  fakes::ScopedEnv env_;
  std::string codex_;
  std::string claude_;
};

TEST_F(AiSelectTest, SettingsSaveAcceptsOnlyDiscoveredOrUnchangedCopies) {
  // A file that is no agent copy, whatever it is, never becomes the pin.
  EXPECT_EQ(save({{"aiProvider", "codex"}, {"aiBinaryPath", "/bin/sh"}}).error(),
            ApiError::invalid_input(std::string(kNotFound)));
  EXPECT_EQ(stored().ai_provider, std::nullopt);
  EXPECT_TRUE(drain_events().empty());

  // No provider to discover for.
  EXPECT_EQ(save({{"aiBinaryPath", codex_}}).error(),
            ApiError::invalid_input(std::string(kNotFound)));

  // Another provider's copy is not one of this provider's.
  EXPECT_EQ(save({{"aiProvider", "codex"}, {"aiBinaryPath", claude_}}).error(),
            ApiError::invalid_input(std::string(kNotFound)));

  ASSERT_TRUE(save({{"aiProvider", "codex"}, {"aiBinaryPath", "  " + codex_ + " "}}));
  EXPECT_EQ(stored().ai_binary_path, codex_);

  // The page saves the whole record back: the unchanged pin passes, even
  // once the copy has gone; clearing it always does.
  fs::remove(codex_);
  nlohmann::json whole = stored().to_value();
  whole["parallelApps"] = 3;
  ASSERT_TRUE(save(whole));
  EXPECT_EQ(stored().parallel_apps, 3u);
  ASSERT_TRUE(save({{"aiBinaryPath", nullptr}}));
  EXPECT_EQ(stored().ai_binary_path, std::nullopt);
}

TEST_F(AiSelectTest, ASettingsSaveThatSwitchesProviderNeverLeavesTheOldProvidersCopyPinned) {
  ASSERT_TRUE(save({{"aiProvider", "codex"}, {"aiBinaryPath", codex_}}));

  // The provider alone, or the whole record carrying the old pin back.
  ASSERT_TRUE(save({{"aiProvider", "claude_code"}}));
  EXPECT_EQ(stored().ai_provider, AiProviderId::ClaudeCode);
  EXPECT_EQ(stored().ai_binary_path, std::nullopt);

  ASSERT_TRUE(save({{"aiProvider", "codex"}, {"aiBinaryPath", codex_}}));
  nlohmann::json whole = stored().to_value();
  whole["aiProvider"] = "opencode";
  ASSERT_TRUE(save(whole));
  EXPECT_EQ(stored().ai_provider, AiProviderId::OpenCode);
  EXPECT_EQ(stored().ai_binary_path, std::nullopt);

  ASSERT_TRUE(save({{"aiProvider", "codex"}, {"aiBinaryPath", codex_}}));
  ASSERT_TRUE(save({{"aiProvider", nullptr}}));
  EXPECT_EQ(stored().ai_binary_path, std::nullopt);

  // Staying with the provider keeps the pin as it was.
  ASSERT_TRUE(save({{"aiProvider", "claude_code"}, {"aiBinaryPath", claude_}}));
  ASSERT_TRUE(save({{"aiProvider", "claude_code"}, {"aiModel", "opus"}}));
  EXPECT_EQ(stored().ai_binary_path, claude_);
}

TEST_F(AiSelectTest, SelectingAProviderStoresItsModelAndPinnedCopy) {
  ASSERT_TRUE(dispatch(api::AiSelect{AiProviderId::Codex, "gpt-5", codex_}));
  EXPECT_EQ(drain_events(), std::vector<EngineEvent>{StateChanged{}});
  EXPECT_EQ(stored().ai_provider, AiProviderId::Codex);
  EXPECT_EQ(stored().ai_model, "gpt-5");
  EXPECT_EQ(stored().ai_binary_path, codex_);

  // The same provider without a path (or with only spaces) keeps the pin;
  // an absent model clears the stored one.
  ASSERT_TRUE(dispatch(api::AiSelect{AiProviderId::Codex, std::nullopt, "   "}));
  EXPECT_EQ(stored().ai_model, std::nullopt);
  EXPECT_EQ(stored().ai_binary_path, codex_);

  // A path that is not a found copy changes nothing.
  EXPECT_EQ(dispatch(api::AiSelect{AiProviderId::ClaudeCode, std::nullopt, "/bin/sh"}).error(),
            ApiError::invalid_input(std::string(kNotFound)));
  EXPECT_EQ(stored().ai_provider, AiProviderId::Codex);

  // Another provider without a path drops the pin.
  ASSERT_TRUE(dispatch(api::AiSelect{AiProviderId::Ollama, std::nullopt, std::nullopt}));
  EXPECT_EQ(stored().ai_provider, AiProviderId::Ollama);
  EXPECT_EQ(stored().ai_binary_path, std::nullopt);
}

}  // namespace
}  // namespace engine
