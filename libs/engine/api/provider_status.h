#pragma once

// One AI provider's status as the settings screen and AI clients read it,
// written from its field table (records_provider_status.cpp; its set-up
// steps' in records_consoles.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ai/provider_id.h"
#include "ai/records.h"
#include "ai/setup.h"

namespace engine::api {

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

// {"id", "installations", "name", "installed", "signedIn", "ready",
// "version", "models", "model", "latencyMs", "steps", "error"}, nested
// records in their declared order too; absent values are null.
nlohmann::ordered_json to_value(const AiProviderStatus& status);
// {"id", "title", "command", "done"}; no command as null.
nlohmann::ordered_json to_value(const ai::AiSetupStep& step);

}  // namespace engine::api
