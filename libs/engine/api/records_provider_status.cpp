// The state of the AI providers and of the popularity sources.
#include "engine/api/declaration_groups.h"

namespace engine::api {
namespace {

constexpr Field kAiInstallation[] = {
    {"path", "string"},
    {"version", "string | null"},
    {"source", "AiInstallSource"},
    {"active", "boolean", kRequired, {" The copy Vantorium uses."}},
};

constexpr Field kAiProviderStatus[] = {
    {"id", "AiProviderId"},
    {"installations",
     "Array<AiInstallation>",
     kRequired,
     {" Every installed copy found (PATH, installer dirs, desktop apps)."}},
    {"name", "string"},
    {"installed", "boolean"},
    {"signedIn", "boolean"},
    {"ready", "boolean"},
    {"version", "string | null"},
    {"models", "Array<string>"},
    {"model", "string | null"},
    {"latencyMs", "number | null"},
    {"steps", "Array<AiSetupStep>"},
    {"error", "string | null"},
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

}  // namespace engine::api
