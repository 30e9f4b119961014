#include "ai/setup.h"

namespace ai {
namespace {

// The vendors' own Linux install lines. They download and run the vendor's
// script, so the user is shown them to run, never run for them.
constexpr std::string_view kClaudeCodeInstall = "curl -fsSL https://claude.ai/install.sh | bash";
constexpr std::string_view kOllamaInstall = "curl -fsSL https://ollama.com/install.sh | sh";

std::optional<std::string> owned(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

}  // namespace

ProviderSetupGuide provider_setup_guide(AiProviderId provider) {
  switch (provider) {
    case AiProviderId::Codex:
      return {"npm install -g @openai/codex", "codex login", std::nullopt};
    case AiProviderId::OpenCode:
      return {"npm install -g opencode-ai", "opencode auth login", std::nullopt};
    case AiProviderId::Ollama:
      // Starting the server is what "signing in" means for a local server;
      // finishing downloads the model suggested when none is downloaded.
      return {kOllamaInstall, "ollama serve", "ollama pull qwen3:8b"};
    case AiProviderId::ClaudeCode:
      break;
  }
  return {kClaudeCodeInstall, "claude auth login", std::nullopt};
}

std::vector<AiSetupStep> ai_setup_steps(AiProviderId provider, bool installed, bool signed_in) {
  const ProviderSetupGuide guide = provider_setup_guide(provider);
  return {
      {"install", "Install", owned(guide.install), installed},
      {"sign_in", "Sign in", owned(guide.sign_in), signed_in},
      {"finish", "Finish setup", owned(guide.finish), installed && signed_in},
  };
}

}  // namespace ai
