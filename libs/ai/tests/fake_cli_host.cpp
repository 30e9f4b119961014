/*
 * Supplies the shared structured test request and the fake host's two operations. `install` writes
 * a provider's fake program into a subfolder of the private temporary folder, and `host` builds a
 * CLI host whose PATH is that folder's "bin" and whose root and home are its "root" and "home"
 * subfolders.
 */
#include "libs/ai/tests/fake_cli_host.h"

#include <memory>

#include <nlohmann/json.hpp>

namespace ai::testing {
namespace {

// Ollama has no fake program of its own and falls back to "claude".
std::string_view fake_program_name(AiProviderId provider) {
  switch (provider) {
    case AiProviderId::Codex:
      return "codex";
    case AiProviderId::OpenCode:
      return "opencode";
    case AiProviderId::ClaudeCode:
    case AiProviderId::Ollama:
      break;
  }
  return "claude";
}

}  // namespace

CompletionRequest answer_request() {
  return CompletionRequest{
      .system = "Reply with JSON.",
      .prompt = "What is 2 + 3?",
      .schema = std::make_shared<const nlohmann::json>(nlohmann::json::parse(
          R"({"type":"object","properties":{"answer":{"type":"string"}},"required":["answer"]})")),
      .timeout = std::chrono::seconds(10)};
}

// `folder` is joined under the private folder; the default "bin" is the one `host` puts on the
// PATH.
std::filesystem::path FakeCliHost::install(AiProviderId provider, const FakeCli& fake,
                                           std::string_view folder) const {
  return write_fake_agent(dir() / folder / fake_program_name(provider),
                          fake_cli_body(provider, fake));
}

// A real process runner, so the fakes run as actual shell scripts.
cli::CliHost FakeCliHost::host() const {
  return cli::CliHost{.env = AgentEnv{.path = (dir() / "bin").string(),
                                      .root = dir() / "root",
                                      .home = dir() / "home"},
                      .runner = std::make_shared<const SystemProcessRunner>()};
}

}  // namespace ai::testing
