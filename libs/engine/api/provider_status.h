#pragma once

// One AI provider's status as the settings screen and AI clients read it,
// and where each popularity source stands, written from their field tables
// (records_provider_status.cpp; the set-up steps' in records_consoles.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ai/provider_id.h"
#include "ai/records.h"
#include "ai/setup.h"
#include "quor-core/time.h"
#include "quor-core/vocab.h"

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

struct PopularitySourceStatus {
  quor_core::PopularitySource source = quor_core::PopularitySource::AppleAds;
  bool connected = false;
  std::optional<std::string> account{};  // the account's identity, or the imported file
  std::optional<quor_core::TimePoint> last_fetched_at{};  // the account's last test
  std::optional<std::string> error{};
  // Markets the source said it does not serve when last asked for them.
  std::vector<quor_core::Market> unserved_markets{};

  friend bool operator==(const PopularitySourceStatus&, const PopularitySourceStatus&) = default;
};

// The PopularityProviderStatus record, keys by byte: the store a source
// measures (null for an imported file) and its label follow from the source.
nlohmann::json to_value(const PopularitySourceStatus& status);

}  // namespace engine::api
