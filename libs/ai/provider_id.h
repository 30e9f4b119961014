#pragma once

// The AI back ends the system can run: quor-core's id, which the settings
// and actions carry too, with its text form and the names shown to the user.
#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/choices.h"

namespace ai {

// One id from the settings and actions down to the agent runners.
using quor_core::AiProviderId;

inline constexpr std::array<AiProviderId, 4> kAiProviderIds = {
    AiProviderId::ClaudeCode, AiProviderId::Codex, AiProviderId::OpenCode, AiProviderId::Ollama};

// "claude_code", "codex", "opencode", "ollama".
std::string_view to_text(AiProviderId id);

// "Claude Code", "Codex", "OpenCode", "Ollama"; "The AI provider" when the
// provider is not known.
std::string_view display_name(std::optional<AiProviderId> id);

// The JSON string of the id's text form.
nlohmann::json ai_provider_id_value(AiProviderId id);

}  // namespace ai
