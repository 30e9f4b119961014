#pragma once

// Claude Code ("claude") as an AI provider: one non-interactive run per
// completion with every tool of the agent switched off, the prompt on
// standard input and the answer in a JSON envelope.
#include "ai/cli/cli_provider.h"

namespace ai::providers {

class ClaudeCodeProvider final : public cli::CliProvider {
 public:
  explicit ClaudeCodeProvider(cli::CliConfig config, cli::CliHost host = cli::CliHost::system());

  bool accepts_schema() const override { return true; }
  // The fixed list of model aliases the agent accepts.
  std::expected<std::vector<ModelInfo>, AiError> models(std::stop_token token) const override;
  std::vector<std::string> effort_levels(std::optional<std::string_view> model) const override;
  std::expected<Completion, AiError> complete(const CompletionRequest& request,
                                              std::stop_token token) const override;

 private:
  std::expected<SignInStatus, AiError> check_sign_in(std::stop_token token) const override;
};

}  // namespace ai::providers
