#pragma once

// The AI back ends the system can run, with their text forms (settings,
// actions, JSON) and the names shown to the user.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace ai {

enum class AiProviderId : std::uint8_t { ClaudeCode = 0, Codex = 1, OpenCode = 2, Ollama = 3 };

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
