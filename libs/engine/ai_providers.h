#pragma once

// How the engine gets the object of one AI provider, built from the
// settings: the selected provider's pinned copy and model apply only to it.
#include <functional>
#include <memory>

#include "ai/provider.h"
#include "engine/settings/settings.h"
#include "quor-core/choices.h"

namespace engine {

using AiProviderMaker = std::function<std::shared_ptr<const ai::AiProvider>(
    ai::AiProviderId id, const settings::Settings& settings)>;

// The settings and the actions name providers with the same values, in the
// same order, as the AI layer.
inline ai::AiProviderId agent_id(quor_core::AiProviderId id) {
  return static_cast<ai::AiProviderId>(static_cast<std::uint8_t>(id));
}

}  // namespace engine
