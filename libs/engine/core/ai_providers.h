#pragma once

// How the engine gets the object of one AI provider, built from the
// settings: the selected provider's pinned copy and model apply only to it.
#include <functional>
#include <memory>

#include "ai/provider.h"
#include "engine/settings/settings.h"

namespace engine {

using AiProviderMaker = std::function<std::shared_ptr<const ai::AiProvider>(
    ai::AiProviderId id, const settings::Settings& settings)>;

}  // namespace engine
