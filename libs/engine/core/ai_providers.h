#pragma once

// How the engine gets the object of one AI provider, built from the
// settings: the selected provider's pinned copy and model apply only to it.
#include <functional>
#include <memory>

#include "ai/cli/cli_provider.h"
#include "ai/provider.h"
#include "engine/settings/settings.h"
#include "quor-core/clock.h"

namespace engine {

using AiProviderMaker = std::function<std::shared_ptr<const ai::AiProvider>(
    ai::AiProviderId id, const settings::Settings& settings)>;

// Whether the program of a provider is installed on this computer.
using AiInstalled = std::function<bool(ai::AiProviderId id)>;

// Discovery finds the provider's program (a copy on the PATH or in an
// installer's folder); nothing is run.
bool ai_program_found(ai::AiProviderId id);

// What one provider takes from the settings. Only the provider chosen in
// the settings runs with their model, effort and pinned copy; any other (a
// fallback, or one asked for explicitly) runs with the agent's own
// defaults and the copies discovery finds.
ai::cli::CliConfig provider_config(ai::AiProviderId id, const settings::Settings& settings);

// One provider object, configured by provider_config; a model server's
// requests are timed on `clock`. Never fails: a missing agent fails later,
// in the provider's own operations.
std::shared_ptr<const ai::AiProvider> make_ai_provider(
    ai::AiProviderId id, const settings::Settings& settings,
    std::shared_ptr<const quor_core::Clock> clock);

}  // namespace engine
