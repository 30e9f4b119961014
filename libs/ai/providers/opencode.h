#pragma once

// OpenCode ("opencode") as an AI provider: one "run" per completion with
// the message as an argument, the agent's permissions denied and its tools
// off through an inline configuration, and the answer read from its JSON
// event stream. OpenCode answers through whichever model provider the user
// connected in it.
#include "ai/cli/cli_provider.h"

namespace ai::providers {

class OpenCodeProvider final : public cli::CliProvider {
 public:
  explicit OpenCodeProvider(cli::CliConfig config, cli::CliHost host = cli::CliHost::system());

  // The agent has no way to take a schema; the answer is validated after.
  bool accepts_schema() const override { return false; }
  // Asks the program every time.
  std::expected<std::vector<ModelInfo>, AiError> models(std::stop_token token) const override;
  // None: an effort still reaches the agent as part of the model name.
  std::vector<std::string> effort_levels(std::optional<std::string_view>) const override {
    return {};
  }
  std::expected<Completion, AiError> complete(const CompletionRequest& request,
                                              std::stop_token token) const override;

 private:
  std::expected<SignInStatus, AiError> check_sign_in(std::stop_token token) const override;
};

}  // namespace ai::providers
