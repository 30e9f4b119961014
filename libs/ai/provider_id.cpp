/*
 * Turns a provider id into its text, its user-facing name or a JSON string, each by indexing an
 * array with the id's number.
 */
#include "ai/provider_id.h"

#include <nlohmann/json.hpp>

namespace ai {
namespace {

// Indexed by the id's number, so its order must follow the enum's.
constexpr std::string_view kDisplayNames[] = {"Claude Code", "Codex", "OpenCode", "Ollama"};

}  // namespace

std::string_view to_text(AiProviderId id) {
  return quor_core::kAiProviderIdNames[static_cast<std::size_t>(id)];
}

std::string_view display_name(std::optional<AiProviderId> id) {
  return id ? kDisplayNames[static_cast<std::size_t>(*id)] : "The AI provider";
}

nlohmann::json ai_provider_id_value(AiProviderId id) {
  return std::string(to_text(id));
}

}  // namespace ai
