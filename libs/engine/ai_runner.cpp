/*
 * Builds an AI runner from the prompt templates of an asset bundle and the user's stored AI
 * settings. build_ai_runner first checks that every required template is present. It then loads
 * the settings, picks the provider, and asks the engine's maker for provider objects: the chosen
 * one first, then the others when fallback is on. It wraps them in one chain next to the engine's
 * pool and the templates. make_ai_provider is one such maker; it uses provider_config, so the
 * settings' model, effort and pinned path reach only the provider the settings select.
 */
#include "engine/ai_runner.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string>
#include <vector>

#include "ai/chain.h"
#include "ai/providers/claude_code.h"
#include "ai/providers/codex.h"
#include "ai/providers/model_server.h"
#include "ai/providers/ollama.h"
#include "ai/providers/opencode.h"
#include "engine/settings/settings_store.h"
#include "quor-core/log.h"
#include "quor-core/try.h"

namespace engine {
namespace {

// The Ollama server is always the one on this computer; nothing changes
// its address.
constexpr std::string_view kOllamaAddress = "http://127.0.0.1:11434";

// Returns the required template keys the bundle lacks, in the order required_template_keys yields
// them.
std::vector<std::string_view> missing_template_keys(const AssetBundle& bundle) {
  std::vector<std::string_view> missing;
  for (std::string_view key : ai::prompt::required_template_keys()) {
    // With no prompt pack at all, every required key counts as missing.
    if (!bundle.prompts || !bundle.prompts->contains(key)) missing.push_back(key);
  }
  return missing;
}

}  // namespace

ApiError ai_not_configured_error() {
  return ApiError(ErrorCode::AiNotConfigured,
                  "No AI provider is set up. Choose one in Settings › AI.", ErrorAction::SetupAi);
}

ai::cli::CliConfig provider_config(ai::AiProviderId id, const settings::Settings& settings) {
  ai::cli::CliConfig config;
  // A provider other than the one saved in the settings, or no saved provider, gets an empty
  // config.
  if (!settings.ai_provider || *settings.ai_provider != id) return config;
  if (settings.ai_binary_path) config.pinned_path = *settings.ai_binary_path;
  config.model = settings.ai_model;
  // Names the effort by indexing settings::kEffortNames with the enum's numeric value, so that
  // array must follow the enum's order.
  config.effort = std::string(settings::kEffortNames[static_cast<std::size_t>(settings.ai_effort)]);
  return config;
}

std::shared_ptr<const ai::AiProvider> make_ai_provider(ai::AiProviderId id,
                                                       const settings::Settings& settings) {
  ai::cli::CliConfig config = provider_config(id, settings);
  switch (id) {
    case ai::AiProviderId::ClaudeCode:
      return std::make_shared<const ai::providers::ClaudeCodeProvider>(std::move(config));
    case ai::AiProviderId::Codex:
      return std::make_shared<const ai::providers::CodexProvider>(std::move(config));
    case ai::AiProviderId::OpenCode:
      return std::make_shared<const ai::providers::OpenCodeProvider>(std::move(config));
    case ai::AiProviderId::Ollama:
      break;
  }
  // Ollama, and any id the switch does not return for, gets the local model server at
  // kOllamaAddress; it takes the config's model and effort but not its pinned path.
  return std::make_shared<const ai::providers::OllamaProvider>(
      ai::providers::OllamaConfig{.base_address = std::string(kOllamaAddress),
                                  .model = std::move(config.model),
                                  .effort = std::move(config.effort),
                                  .env = ai::AgentEnv::capture(false)},
      ai::providers::model_server_client());
}

std::expected<ai::AiRunner, ApiError> build_ai_runner(
    const Engine& engine, const AssetBundle& bundle,
    std::optional<quor_core::AiProviderId> provider) {
  // Checked before the settings are read, so an incomplete installation fails the same way
  // whatever the settings say.
  if (const auto missing = missing_template_keys(bundle); !missing.empty()) {
    quor_core::log::warn("engine::engine", "asset bundle lacks prompt templates",
                         {{"missing", fmt::format("{}", fmt::join(missing, ", "))}});
    return std::unexpected(ApiError(ErrorCode::Internal,
                                    "The AI prompt templates are missing from this installation."));
  }
  const settings::Settings settings = TRY(settings::load_app_settings(engine.db()));
  // An explicit provider wins over the saved one; provider_config then gives it the saved model
  // and effort only when it is also the saved provider.
  const std::optional<quor_core::AiProviderId> named = provider ? provider : settings.ai_provider;
  if (!named) return std::unexpected(ai_not_configured_error());
  const ai::AiProviderId chosen = *named;

  const AiProviderMaker& make = engine.ai_providers();
  // The chosen provider leads the chain; with fallback on the rest follow in kAiProviderIds order,
  // minus the chosen one, so for ids A, B, C with B chosen the chain is B, A, C.
  std::vector<std::shared_ptr<const ai::AiProvider>> providers = {make(chosen, settings)};
  if (settings.ai_fallback) {
    for (ai::AiProviderId id : ai::kAiProviderIds) {
      if (id != chosen) providers.push_back(make(id, settings));
    }
  }
  return ai::AiRunner{.provider = std::make_shared<const ai::ProviderChain>(std::move(providers)),
                      .pool = engine.ai_pool(),
                      .pack = bundle.prompts};
}

bool is_ai_configured(const Engine& engine, const AssetBundle& bundle) {
  // Builds a full runner and throws it away, so missing templates or unreadable settings also
  // count as not configured.
  return build_ai_runner(engine, bundle, std::nullopt).has_value();
}

}  // namespace engine
