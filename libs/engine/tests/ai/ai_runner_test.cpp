#include "engine/ai/ai_runner.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/chain.h"
#include "engine/settings/settings_storage.h"
#include "libs/engine/tests/engine_fixture.h"
#include "tests/fakes/log_capture.h"

namespace engine {
namespace {

using AgentId = ai::AiProviderId;
using testing::EngineTest;

class AiRunnerTest : public EngineTest {
 protected:
  void save(const nlohmann::json& incoming) {
    ASSERT_TRUE(settings::settings_save(engine_->db(), incoming, clock_->now()));
  }

  std::expected<std::vector<AgentId>, ApiError> chain_of(
      std::optional<quor_core::AiProviderId> provider = std::nullopt) {
    auto runner = build_ai_runner(*engine_, *engine_->asset_bundle(), provider);
    if (!runner) return std::unexpected(runner.error());
    EXPECT_EQ(runner->pool, engine_->ai_pool());
    EXPECT_EQ(runner->pack, engine_->asset_bundle()->prompts);
    std::vector<AgentId> ids;
    for (const auto& p : dynamic_cast<const ai::ProviderChain&>(*runner->provider).providers()) {
      ids.push_back(p->id());
    }
    return ids;
  }
};

TEST_F(AiRunnerTest, WithoutAChosenProviderAiIsNotConfigured) {
  EXPECT_EQ(chain_of(),
            std::unexpected(ApiError(ErrorCode::AiNotConfigured,
                                     "No AI provider is set up. Choose one in Settings › AI.",
                                     ErrorAction::SetupAi)));
  EXPECT_FALSE(configured_ai_runner(*engine_, *engine_->asset_bundle()));
}

TEST_F(AiRunnerTest, TheChosenProviderComesFirstThenTheOthersInstalledWhenFallbackIsOn) {
  ai_installed_override_ = [](AgentId id) { return id != AgentId::OpenCode; };
  open_engine();
  using Q = quor_core::AiProviderId;
  struct Case {
    nlohmann::json settings;
    std::optional<Q> asked;
    std::vector<AgentId> chain;
  };
  const std::vector<Case> cases = {
      {{{"aiProvider", "ollama"}, {"aiFallback", true}},
       std::nullopt,
       {AgentId::Ollama, AgentId::ClaudeCode, AgentId::Codex}},
      {{{"aiProvider", "codex"}, {"aiFallback", true}},
       std::nullopt,
       {AgentId::Codex, AgentId::ClaudeCode, AgentId::Ollama}},
      // The provider of the settings is set up, installed or not.
      {{{"aiProvider", "opencode"}, {"aiFallback", true}},
       Q::Codex,
       {AgentId::Codex, AgentId::ClaudeCode, AgentId::OpenCode, AgentId::Ollama}},
      {{{"aiProvider", "codex"}, {"aiFallback", false}}, std::nullopt, {AgentId::Codex}},
      {{{"aiProvider", "codex"}, {"aiFallback", false}}, Q::OpenCode, {AgentId::OpenCode}},
      {{{"aiProvider", nullptr}, {"aiFallback", false}}, Q::ClaudeCode, {AgentId::ClaudeCode}},
  };
  for (const Case& c : cases) {
    save(c.settings);
    EXPECT_EQ(chain_of(c.asked), c.chain) << c.settings.dump();
  }
  save({{"aiProvider", "opencode"}});
  EXPECT_TRUE(configured_ai_runner(*engine_, *engine_->asset_bundle()));
}

TEST_F(AiRunnerTest, NothingSetUpOrInstalledIsAFallbackSoNoLocalServerGetsTheUsersData) {
  // No Ollama program on this computer: whatever listens on its port is
  // not Ollama as far as the user is concerned.
  ai_installed_override_ = [](AgentId id) { return id == AgentId::Codex; };
  open_engine();
  save({{"aiProvider", "claude_code"}, {"aiFallback", true}});
  EXPECT_EQ(chain_of(), (std::vector<AgentId>{AgentId::ClaudeCode, AgentId::Codex}));
}

TEST_F(AiRunnerTest, OnlyTheProviderChosenInTheSettingsTakesTheirModelEffortAndCopy) {
  save({{"aiProvider", "codex"}, {"aiModel", "gpt-5"}, {"aiEffort", "high"}});
  const settings::Settings stored = *settings::load_app_settings(engine_->db());

  const ai::cli::CliConfig codex = provider_config(AgentId::Codex, stored);
  EXPECT_EQ(codex.model, "gpt-5");
  EXPECT_EQ(codex.effort, "high");
  EXPECT_FALSE(codex.allow_api_billing);

  for (AgentId other : {AgentId::ClaudeCode, AgentId::OpenCode, AgentId::Ollama}) {
    const ai::cli::CliConfig config = provider_config(other, stored);
    EXPECT_EQ(config.model, std::nullopt);
    EXPECT_EQ(config.effort, std::nullopt);
    EXPECT_EQ(config.pinned_path, std::nullopt);
    EXPECT_FALSE(config.allow_api_billing);
  }
}

TEST_F(AiRunnerTest, AMissingPromptTemplateStopsEveryRunAndIsLogged) {
  save({{"aiProvider", "codex"}});
  std::map<std::string, std::string, std::less<>> templates;
  for (std::string_view key : ai::prompt::required_template_keys()) {
    if (key != "copy.role") templates.emplace(key, "text");
  }
  AssetBundle bundle = *engine_->asset_bundle();
  bundle.prompts = std::make_shared<const ai::prompt::PromptPack>(std::move(templates));
  fakes::LogCapture logs;

  auto runner = build_ai_runner(*engine_, bundle, std::nullopt);

  ASSERT_FALSE(runner);
  EXPECT_EQ(runner.error().code, ErrorCode::Internal);
  const auto logged = logs.with_message("asset bundle lacks prompt templates");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(fakes::field(logged[0], "missing"), "copy.role");
  EXPECT_FALSE(configured_ai_runner(*engine_, bundle));
}

}  // namespace
}  // namespace engine
