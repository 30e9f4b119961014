#pragma once

// One AI provider's status as the settings screen and AI clients read it:
// the copies found, whether it is installed, signed in and ready, its
// models, the model the settings pick for it, its last test latency and
// the set-up steps left. Every problem of the provider ends up in the
// record; nothing here fails.
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/records.h"
#include "ai/setup.h"
#include "engine/api/provider_status.h"
#include "engine/core/ai_latencies.h"
#include "engine/core/ai_providers.h"
#include "engine/settings/settings.h"

namespace engine::views {

using api::AiInstallationStatus;
using api::AiProviderStatus;
using api::to_value;

// Asks the provider the maker builds for its readiness, then, when ready,
// for its models. Takes as long as the provider's own probes.
AiProviderStatus provider_status(ai::AiProviderId id, const settings::Settings& settings,
                                 const AiLatencies::Table& latencies,
                                 const AiProviderMaker& make_provider);

}  // namespace engine::views
