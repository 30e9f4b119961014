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
#include "engine/core/ai_latencies.h"
#include "engine/core/ai_providers.h"
#include "engine/settings/settings.h"

namespace engine::views {

struct AiInstallationStatus {
  std::string path{};  // the path as text, ill-formed bytes replaced
  std::optional<std::string> version{};
  ai::AiInstallSource source = ai::AiInstallSource::Path;
  bool active = false;  // the copy the provider uses

  friend bool operator==(const AiInstallationStatus&, const AiInstallationStatus&) = default;
};

struct AiProviderStatus {
  ai::AiProviderId id = ai::AiProviderId::ClaudeCode;
  std::vector<AiInstallationStatus> installations{};
  bool installed = false;
  bool signed_in = false;
  bool ready = false;
  std::optional<std::string> version{};  // of the copy in use
  std::vector<std::string> models{};     // listed only when ready
  std::optional<std::string> model{};    // the settings' model, when they pick this provider
  std::optional<std::uint32_t> latency_ms{};
  std::vector<ai::AiSetupStep> steps{};
  std::optional<std::string> error{};  // the sentence of why it is not ready

  friend bool operator==(const AiProviderStatus&, const AiProviderStatus&) = default;
};

// Asks the provider the maker builds for its readiness, then, when ready,
// for its models. Takes as long as the provider's own probes.
AiProviderStatus provider_status(ai::AiProviderId id, const settings::Settings& settings,
                                 const AiLatencies::Table& latencies,
                                 const AiProviderMaker& make_provider);

// {"id", "installations", "name", "installed", "signedIn", "ready",
// "version", "models", "model", "latencyMs", "steps", "error"}; absent
// values are null.
nlohmann::ordered_json to_value(const AiProviderStatus& status);

}  // namespace engine::views
