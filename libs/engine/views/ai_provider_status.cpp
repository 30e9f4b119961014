/*
 * Builds one AiProviderStatus per call. It asks the provider the maker builds for its installation
 * readiness and, only when ready, for its model ids, then adds the stored latency, the model the
 * settings pick and the setup steps. installation_statuses turns the found installations into
 * display entries and marks as active the one whose path equals the chosen path. A provider
 * failure never aborts the call: a failed model query yields no ids, and a readiness problem
 * becomes the error text.
 */
#include "engine/views/ai_provider_status.h"

#include <filesystem>

#include "engine/ai/ai_runner.h"
#include "quor-core/text/utf8.h"

namespace engine::views {
namespace {

// An Ollama copy is only worth listing where its location is a full path.
bool listed_installation(ai::AiProviderId id, const std::filesystem::path& path) {
  // For every other id this is true, so each found path is listed; only an Ollama entry with a
  // relative path is dropped.
  return id != ai::AiProviderId::Ollama || path.is_absolute();
}

std::vector<AiInstallationStatus> installation_statuses(ai::AiProviderId id,
                                                        const ai::ProviderReadiness& readiness) {
  std::vector<AiInstallationStatus> listed;
  for (const ai::FoundInstallation& found : readiness.installations) {
    if (!listed_installation(id, found.path)) continue;
    // Paths compare component by component, so "/a//b" is "/a/b".
    const bool active = readiness.chosen && readiness.chosen->path == found.path;
    listed.push_back({.path = quor_core::utf8::to_lossy(found.path.native()),
                      .version = found.version,
                      .source = found.source,
                      .active = active});
  }
  return listed;
}

std::vector<std::string> offered_models(const ai::AiProvider& provider, std::stop_token token) {
  std::vector<std::string> ids;
  auto models = provider.models(token);
  // A failed model query leaves the list empty instead of failing the whole status.
  if (!models) return ids;
  // The ids are moved out of the local result, which is not used afterwards.
  for (ai::ModelInfo& model : *models) ids.push_back(std::move(model.id));
  return ids;
}

}  // namespace

AiProviderStatus provider_status(ai::AiProviderId id, const settings::Settings& settings,
                                 const AiLatencies::Table& latencies,
                                 const AiProviderMaker& make_provider) {
  AiProviderStatus status{.id = id};
  // A provider with no recorded latency keeps latency_ms at its default.
  if (const auto latency = latencies.find(id); latency != latencies.end()) {
    status.latency_ms = latency->second;
  }
  const std::shared_ptr<const ai::AiProvider> provider = make_provider(id, settings);
  // Nothing cancels these probes; the providers bound them themselves.
  const std::stop_source never_stopped;
  // Readiness is resolved first because the model query below is made only on a ready provider.
  const ai::ProviderReadiness readiness = provider->resolve_installation(never_stopped.get_token());
  status.ready = readiness.ready;
  if (status.ready) status.models = offered_models(*provider, never_stopped.get_token());
  // Ollama needs no local copy when its server answers.
  status.installed = id == ai::AiProviderId::Ollama ? status.ready : readiness.chosen.has_value();
  // A readiness without sign-in information counts as not signed in.
  status.signed_in = readiness.sign_in && readiness.sign_in->signed_in;
  if (readiness.chosen) status.version = readiness.chosen->version;
  // The saved model is shown only on the provider the settings select; every other provider keeps
  // the default model field.
  if (settings.ai_provider && *settings.ai_provider == id) status.model = settings.ai_model;
  status.installations = installation_statuses(id, readiness);
  // The steps depend on the installed and signed-in flags computed above, so this call must come
  // after them.
  status.steps = ai::ai_setup_steps(id, status.installed, status.signed_in);
  if (readiness.problem) status.error = readiness.problem->message;
  return status;
}

}  // namespace engine::views
