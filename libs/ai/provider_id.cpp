#include "ai/provider_id.h"

#include <nlohmann/json.hpp>

namespace ai {
namespace {

struct Names {
  std::string_view text;
  std::string_view display;
};

constexpr Names kNames[] = {
    {"claude_code", "Claude Code"},
    {"codex", "Codex"},
    {"opencode", "OpenCode"},
    {"ollama", "Ollama"},
};

}  // namespace

std::string_view to_text(AiProviderId id) {
  return kNames[static_cast<std::size_t>(id)].text;
}

std::string_view display_name(std::optional<AiProviderId> id) {
  return id ? kNames[static_cast<std::size_t>(*id)].display : "The AI provider";
}

nlohmann::json ai_provider_id_value(AiProviderId id) {
  return std::string(to_text(id));
}

}  // namespace ai
