#pragma once

// Codex ("codex") as an AI provider: one "exec" run per completion in a
// read-only sandbox, the prompt on standard input and the answer read from
// the agent's last-message file. Its model catalogue gives the models and
// their effort names.
#include <mutex>

#include "ai/cli/cli_provider.h"

namespace ai::providers {

class CodexProvider final : public cli::CliProvider {
 public:
  explicit CodexProvider(cli::CliConfig config, cli::CliHost host = cli::CliHost::system());

  bool accepts_schema() const override { return true; }
  // Reads the catalogue anew and keeps it for effort_levels; fails only when
  // the catalogue command cannot run.
  std::expected<std::vector<ModelInfo>, AiError> models(std::stop_token token) const override;
  // From the last catalogue read; the default names before any.
  std::vector<std::string> effort_levels(std::optional<std::string_view> model) const override;
  std::expected<Completion, AiError> complete(const CompletionRequest& request,
                                              std::stop_token token) const override;

 private:
  std::expected<SignInStatus, AiError> check_sign_in(std::stop_token token) const override;

  mutable std::mutex catalogue_mutex_;
  mutable std::vector<ModelInfo> catalogue_;
};

}  // namespace ai::providers
