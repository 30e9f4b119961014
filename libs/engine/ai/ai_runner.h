#pragma once

// What an AI task runs with, assembled from the user's AI settings: the
// chosen provider followed (when fallback is on) by the others that are
// set up or installed, as one chain, the engine's AI pool and the prompt templates. A job builds
// one when it starts and hands it to each of its AI steps, so a settings change reaches the next
// job while a running job keeps what it started with.
#include <expected>
#include <memory>
#include <optional>

#include "ai/provider.h"
#include "ai/runner.h"
#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/core/ai_providers.h"
#include "engine/core/engine.h"
#include "engine/settings/settings.h"
#include "quor-core/choices.h"

namespace engine {

// ai_not_configured "No AI provider is set up. Choose one in Settings › AI."
// with the hint setup_ai.
ApiError ai_not_configured_error();

// `provider` absent: the one chosen in the settings. Fails when the prompt
// templates are incomplete (logged with the missing keys), the settings
// cannot be read, or no provider is given or chosen (ai_not_configured).
// The provider objects come from the engine's maker (Engine::ai_providers).
std::expected<ai::AiRunner, ApiError> build_ai_runner(
    const Engine& engine, const AssetBundle& bundle,
    std::optional<quor_core::AiProviderId> provider);

// For work that goes on without AI: the runner of the provider chosen in
// the settings, or none where build_ai_runner fails (whether or not the
// agent is installed does not matter).
std::optional<ai::AiRunner> configured_ai_runner(const Engine& engine, const AssetBundle& bundle);

// For an action that queues an AI job: fails as build_ai_runner does (with
// `provider`, else the one of the settings), so the user hears of it at
// once; the job builds its own runner when it runs.
std::expected<void, ApiError> check_ai_configured(
    const Engine& engine, const AssetBundle& bundle,
    std::optional<quor_core::AiProviderId> provider = std::nullopt);

}  // namespace engine
