#include "ai/providers/opencode.h"

#include "ai/classify.h"
#include "ai/cli/request_text.h"
#include "ai/providers/opencode_reading.h"
#include "ai/run_dir.h"
#include "quor-core/try.h"

namespace ai::providers {

OpenCodeProvider::OpenCodeProvider(cli::CliConfig config, cli::CliHost host)
    : CliProvider(AiProviderId::OpenCode, std::move(config), std::move(host)) {}

std::expected<std::vector<ModelInfo>, AiError> OpenCodeProvider::models(
    std::stop_token token) const {
  const RunOutput output = TRY(probe({"models"}, std::move(token)));
  if (output.code != 0) {
    return std::unexpected(classify_failure(id(), output.code, output.stdout, output.stderr));
  }
  return read_opencode_models(output.stdout);
}

std::expected<SignInStatus, AiError> OpenCodeProvider::check_sign_in(std::stop_token token) const {
  const RunOutput output = TRY(probe({"auth", "list"}, std::move(token)));
  return read_opencode_credentials(output);
}

std::expected<Completion, AiError> OpenCodeProvider::complete(const CompletionRequest& request,
                                                              std::stop_token token) const {
  TRY(ensure_signed_in(token));
  const bool standalone = help_text({"run", "--help"}).contains("--standalone");
  auto args = opencode_arguments(
      standalone, opencode_model_spec(chosen_model(request), chosen_effort(request)));
  const RunDir dir = TRY(make_run_dir(id()));
  RunOutput output =
      TRY(run_agent({.args = std::move(args),
                     .env_extra = {{"OPENCODE_CONFIG_CONTENT", std::string(kOpenCodeConfig)},
                                   {"OPENCODE_DISABLE_AUTOUPDATE", "1"}},
                     .stdin = cli::instructions_message(request),
                     .cwd = dir.path(),
                     .timeout = request.timeout},
                    std::move(token)));
  if (output.code != 0) {
    return std::unexpected(classify_failure(id(), output.code, output.stdout, output.stderr));
  }
  return read_opencode_events(std::move(output));
}

}  // namespace ai::providers
