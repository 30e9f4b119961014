// The state of the AI providers and of the popularity sources.
#include <nlohmann/json.hpp>

#include "engine/api/declaration_groups.h"
#include "engine/api/provider_status.h"
#include "engine/api/record_fields.h"

namespace engine::api {
namespace {

std::string_view install_source_name(const ai::AiInstallSource& source) {
  return ai::to_text(source);
}

std::string_view provider_id_name(const ai::AiProviderId& id) {
  return ai::to_text(id);
}

// The provider's display name, from its id.
std::string_view provider_name(const ai::AiProviderId& id) {
  return ai::display_name(id);
}

nlohmann::ordered_json step_value(const ai::AiSetupStep& step) {
  return to_value(step);
}

constexpr Field kAiInstallation[] = {
    written_field<&AiInstallationStatus::path>("path", "string"),
    written_field<&AiInstallationStatus::version>("version", "string | null"),
    written_field<&AiInstallationStatus::source, &install_source_name>("source", "AiInstallSource"),
    written_field<&AiInstallationStatus::active>("active", "boolean", kRequired,
                                                 {" The copy Vantorium uses."}),
};

constexpr Field kAiProviderStatus[] = {
    written_field<&AiProviderStatus::id, &provider_id_name>("id", "AiProviderId"),
    written_field<&AiProviderStatus::installations, &nested<kAiInstallation, AiInstallationStatus>>(
        "installations", "Array<AiInstallation>", kRequired,
        {" Every installed copy found (PATH, installer dirs, desktop apps)."}),
    written_field<&AiProviderStatus::id, &provider_name>("name", "string"),
    written_field<&AiProviderStatus::installed>("installed", "boolean"),
    written_field<&AiProviderStatus::signed_in>("signedIn", "boolean"),
    written_field<&AiProviderStatus::ready>("ready", "boolean"),
    written_field<&AiProviderStatus::version>("version", "string | null"),
    written_field<&AiProviderStatus::models>("models", "Array<string>"),
    written_field<&AiProviderStatus::model>("model", "string | null"),
    written_field<&AiProviderStatus::latency_ms>("latencyMs", "number | null"),
    written_field<&AiProviderStatus::steps, &step_value>("steps", "Array<AiSetupStep>"),
    written_field<&AiProviderStatus::error>("error", "string | null"),
};

constexpr Field kPopularityProviderStatus[] = {
    {"source", "PopularitySource"},
    {"store", "Store | null"},
    {"label", "string"},
    {"connected", "boolean"},
    {"account", "string | null"},
    {"lastFetchedAt", "string | null"},
    {"error", "string | null"},
    {"unservedMarkets",
     "Array<Market>",
     kRequired,
     {" Markets the source said it does not serve when it was last asked for them."}},
};

constexpr Declaration kProviderStatusDeclarations[] = {
    record("AiInstallation", kAiInstallation),
    record("AiProviderStatus", kAiProviderStatus),
    record("PopularityProviderStatus", kPopularityProviderStatus),
};

}  // namespace

std::span<const Declaration> provider_status_declarations() {
  return kProviderStatusDeclarations;
}

nlohmann::ordered_json to_value(const AiProviderStatus& status) {
  return write_fields_in_order(kAiProviderStatus, &status);
}

}  // namespace engine::api
