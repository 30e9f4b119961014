#pragma once

// What an AI task runs with, assembled from the user's AI settings: the
// chosen provider followed (when fallback is on) by the others as one
// chain, the engine's AI pool and the prompt templates. Built afresh for
// each task, so a settings change reaches the next task while running
// tasks keep theirs.
#include <expected>
#include <memory>
#include <optional>

#include "ai/cli/cli_provider.h"
#include "ai/provider.h"
#include "ai/runner.h"
#include "engine/api_error.h"
#include "engine/asset_bundle.h"
#include "engine/engine.h"
#include "engine/settings/settings.h"
#include "quor-core/choices.h"

namespace engine {

// ai_not_configured "No AI provider is set up. Choose one in Settings › AI."
// with the hint setup_ai.
ApiError ai_not_configured_error();

// What one provider takes from the settings. Only the provider chosen in
// the settings runs with their model, effort and pinned copy; any other (a
// fallback, or one asked for explicitly) runs with the agent's own
// defaults and the copies discovery finds.
ai::cli::CliConfig provider_config(ai::AiProviderId id, const settings::Settings& settings);

// One provider object, configured by provider_config. Never fails: a
// missing agent fails later, in the provider's own operations.
std::shared_ptr<const ai::AiProvider> make_ai_provider(ai::AiProviderId id,
                                                       const settings::Settings& settings);

// `provider` absent: the one chosen in the settings. Fails when the prompt
// templates are incomplete (logged with the missing keys), the settings
// cannot be read, or no provider is given or chosen (ai_not_configured).
// The provider objects come from the engine's maker (Engine::ai_providers).
std::expected<ai::AiRunner, ApiError> build_ai_runner(
    const Engine& engine, const AssetBundle& bundle,
    std::optional<quor_core::AiProviderId> provider);

// Whether build_ai_runner would succeed for the provider of the settings,
// whether or not its agent is installed.
bool is_ai_configured(const Engine& engine, const AssetBundle& bundle);

}  // namespace engine
