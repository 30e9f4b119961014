/*
 * Turns a provider id and the settings into a provider object. provider_config copies the pinned
 * path, model and effort, but only when the id is the provider selected in the settings.
 * make_ai_provider then hands that config to the matching command-line provider, or builds a
 * model-server client for Ollama.
 */
#include "engine/core/ai_providers.h"

#include <string>

#include "ai/discovery.h"
#include "ai/providers/claude_code.h"
#include "ai/providers/codex.h"
#include "ai/providers/model_server.h"
#include "ai/providers/ollama.h"
#include "ai/providers/opencode.h"

namespace engine {
namespace {

// The Ollama server is always the one on this computer; nothing changes
// its address.
constexpr std::string_view kOllamaAddress = "http://127.0.0.1:11434";

}  // namespace

bool ai_program_found(ai::AiProviderId id) {
  return !ai::find_installation_paths(id).empty();
}

ai::cli::CliConfig provider_config(ai::AiProviderId id, const settings::Settings& settings) {
  ai::cli::CliConfig config;
  // A provider other than the selected one, or any provider when none is selected, gets a
  // default-constructed config.
  if (!settings.ai_provider || *settings.ai_provider != id) return config;
  if (settings.ai_binary_path) config.pinned_path = *settings.ai_binary_path;
  config.model = settings.ai_model;
  // ai_effort's enum value indexes kEffortNames, so the enum's order has to match that table.
  config.effort = std::string(settings::kEffortNames[static_cast<std::size_t>(settings.ai_effort)]);
  return config;
}

std::shared_ptr<const ai::AiProvider> make_ai_provider(
    ai::AiProviderId id, const settings::Settings& settings,
    std::shared_ptr<const quor_core::Clock> clock) {
  ai::cli::CliConfig config = provider_config(id, settings);
  switch (id) {
    case ai::AiProviderId::ClaudeCode:
      return std::make_shared<const ai::providers::ClaudeCodeProvider>(std::move(config));
    case ai::AiProviderId::Codex:
      return std::make_shared<const ai::providers::CodexProvider>(std::move(config));
    case ai::AiProviderId::OpenCode:
      return std::make_shared<const ai::providers::OpenCodeProvider>(std::move(config));
    case ai::AiProviderId::Ollama:
      // Ollama breaks out to the return below, which any id value not listed in the switch also
      // reaches.
      break;
  }
  // pinned_path is not passed on; Ollama uses the fixed local address, an environment from
  // AgentEnv::capture(false), and the clock given to make_ai_provider.
  return std::make_shared<const ai::providers::OllamaProvider>(
      ai::providers::OllamaConfig{.base_address = std::string(kOllamaAddress),
                                  .model = std::move(config.model),
                                  .effort = std::move(config.effort),
                                  .env = ai::AgentEnv::capture(false),
                                  .clock = std::move(clock)},
      ai::providers::model_server_client());
}

}  // namespace engine
