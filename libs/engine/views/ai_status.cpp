/*
 * Assembles the AI status report. The settings load and latency snapshot happen once, then each id
 * in kAiProviderIds gets provider_status, and ai_status_to_value keeps that order in the JSON
 * array.
 */
#include "engine/views/ai_status.h"

#include "engine/settings/settings_storage.h"
#include "quor-core/try.h"

namespace engine::views {

std::expected<std::vector<AiProviderStatus>, ApiError> ai_status(const Engine& engine) {
  const settings::Settings current = TRY(settings::load_app_settings(engine.db()));
  // One snapshot is shared by all providers, so their latencies come from the same moment.
  const AiLatencies::Table latencies = engine.ai_latencies().snapshot();
  std::vector<AiProviderStatus> statuses;
  for (const ai::AiProviderId id : ai::kAiProviderIds) {
    statuses.push_back(provider_status(id, current, latencies, engine.ai_providers()));
  }
  return statuses;
}

nlohmann::ordered_json ai_status_to_value(std::span<const AiProviderStatus> statuses) {
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const AiProviderStatus& status : statuses) {
    entries.push_back(to_value(status));
  }
  return entries;
}

}  // namespace engine::views
