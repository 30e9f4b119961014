/*
 * Runs Claude Code as a provider: a fixed alias list for models, the same effort names for all of
 * them, sign-in read from "auth status --json", and one agent run per completion. complete checks
 * sign-in, probes --help for capabilities and stops when tools cannot be switched off. It then
 * makes a private run folder, writes the system text there when the agent reads a file, runs the
 * agent in that folder with the prompt on standard input, and reads the JSON envelope it prints.
 */
#include "ai/providers/claude_code.h"

#include "ai/providers/claude_arguments.h"
#include "ai/providers/claude_reading.h"
#include "ai/run_dir.h"
#include "platform/private_file.h"
#include "quor-core/try.h"

namespace ai::providers {
namespace {

// Shared by every model alias and by effort_levels, so each model offers the same five names.
std::vector<std::string> claude_effort_names() {
  return {"low", "medium", "high", "xhigh", "max"};
}

}  // namespace

ClaudeCodeProvider::ClaudeCodeProvider(cli::CliConfig config, cli::CliHost host)
    : CliProvider(AiProviderId::ClaudeCode, std::move(config), std::move(host)) {}

std::expected<std::vector<ModelInfo>, AiError> ClaudeCodeProvider::models(std::stop_token) const {
  std::vector<ModelInfo> models;
  for (auto [id, label] : {std::pair{"sonnet", "Sonnet (latest)"},
                           {"opus", "Opus (latest)"},
                           {"haiku", "Haiku (latest)"},
                           {"fable", "Fable (latest)"}}) {
    models.push_back({.id = id, .label = label, .efforts = claude_effort_names()});
  }
  return models;
}

std::vector<std::string> ClaudeCodeProvider::effort_levels(std::optional<std::string_view>) const {
  return claude_effort_names();
}

std::expected<SignInStatus, AiError> ClaudeCodeProvider::check_sign_in(
    std::stop_token token) const {
  const RunOutput output = TRY(probe({"auth", "status", "--json"}, std::move(token)));
  return read_claude_status(output.stdout);
}

std::expected<Completion, AiError> ClaudeCodeProvider::complete(const CompletionRequest& request,
                                                                std::stop_token token) const {
  TRY(ensure_signed_in(token));
  // Probed again on each completion, so the switches always match the agent installed at that
  // moment.
  const auto caps = ClaudeCapabilities::from_help(help_text({"--help"}));
  TRY(ensure_claude_can_run_without_tools(caps));
  const RunDir dir = TRY(make_run_dir(id()));
  // Must be written before run_agent, since claude_arguments names this path whenever the same
  // flag is set.
  if (caps.system_prompt_file) {
    auto written =
        platform::write_private_file(dir.path() / kClaudeSystemPromptFile, request.system);
    if (!written) {
      return std::unexpected(
          AiError("system prompt file: " + written.error().message(), id(), AiErrorKind::Failed));
    }
  }
  // The run folder is both the working directory and the home of the system prompt file.
  RunOutput output =
      TRY(run_agent({.args = claude_arguments(caps, request, dir.path(), chosen_model(request),
                                              chosen_effort(request)),
                     .env_extra = {{"DISABLE_AUTOUPDATER", "1"},
                                   {"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1"}},
                     .stdin = claude_input(caps, request),
                     .cwd = dir.path(),
                     .timeout = request.timeout},
                    std::move(token)));
  // Sorting a failed run into an error kind happens in read_claude_envelope, not here.
  return read_claude_envelope(std::move(output));
}

}  // namespace ai::providers
