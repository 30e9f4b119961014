#include "engine/views/ai_provider_status.h"

#include <filesystem>

#include "engine/ai/ai_runner.h"
#include "engine/base/json_writers.h"
#include "quor-core/text/utf8.h"

namespace engine::views {
namespace {

using Json = nlohmann::ordered_json;

// An Ollama copy is only worth listing where its location is a full path.
bool listed_installation(ai::AiProviderId id, const std::filesystem::path& path) {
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
  if (!models) return ids;
  for (ai::ModelInfo& model : *models) ids.push_back(std::move(model.id));
  return ids;
}

Json setup_step_value(const ai::AiSetupStep& step) {
  return Json{{"id", step.id},
              {"title", step.title},
              {"command", or_null<Json>(step.command)},
              {"done", step.done}};
}

Json installation_value(const AiInstallationStatus& installation) {
  return Json{{"path", installation.path},
              {"version", or_null<Json>(installation.version)},
              {"source", ai::to_text(installation.source)},
              {"active", installation.active}};
}

}  // namespace

AiProviderStatus provider_status(ai::AiProviderId id, const settings::Settings& settings,
                                 const AiLatencies::Table& latencies,
                                 const AiProviderMaker& make_provider) {
  AiProviderStatus status{.id = id};
  if (const auto latency = latencies.find(id); latency != latencies.end()) {
    status.latency_ms = latency->second;
  }
  const std::shared_ptr<const ai::AiProvider> provider = make_provider(id, settings);
  // Nothing cancels these probes; the providers bound them themselves.
  const std::stop_source never_stopped;
  const ai::ProviderReadiness readiness = provider->resolve_installation(never_stopped.get_token());
  status.ready = readiness.ready;
  if (status.ready) status.models = offered_models(*provider, never_stopped.get_token());
  // Ollama needs no local copy when its server answers.
  status.installed = id == ai::AiProviderId::Ollama ? status.ready : readiness.chosen.has_value();
  status.signed_in = readiness.sign_in && readiness.sign_in->signed_in;
  if (readiness.chosen) status.version = readiness.chosen->version;
  if (settings.ai_provider && *settings.ai_provider == id) status.model = settings.ai_model;
  status.installations = installation_statuses(id, readiness);
  status.steps = ai::ai_setup_steps(id, status.installed, status.signed_in);
  if (readiness.problem) status.error = readiness.problem->message;
  return status;
}

Json to_value(const AiProviderStatus& status) {
  Json installations = Json::array();
  for (const AiInstallationStatus& installation : status.installations) {
    installations.push_back(installation_value(installation));
  }
  Json steps = Json::array();
  for (const ai::AiSetupStep& step : status.steps) steps.push_back(setup_step_value(step));
  return Json{{"id", ai::to_text(status.id)},
              {"installations", std::move(installations)},
              {"name", ai::display_name(status.id)},
              {"installed", status.installed},
              {"signedIn", status.signed_in},
              {"ready", status.ready},
              {"version", or_null<Json>(status.version)},
              {"models", status.models},
              {"model", or_null<Json>(status.model)},
              {"latencyMs", or_null<Json>(status.latency_ms)},
              {"steps", std::move(steps)},
              {"error", or_null<Json>(status.error)}};
}

}  // namespace engine::views
