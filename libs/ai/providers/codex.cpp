#include "ai/providers/codex.h"

#include <fstream>
#include <iterator>

#include "ai/classify.h"
#include "ai/cli/request_text.h"
#include "ai/providers/codex_reading.h"
#include "ai/run_dir.h"
#include "platform/private_file.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace ai::providers {
namespace {

// The agent's last message, when it wrote a readable, non-blank one.
std::optional<std::string> read_last_message(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !quor_core::utf8::is_valid(text)) return std::nullopt;
  if (quor_core::utf8::trim_white_space(text).empty()) return std::nullopt;
  return text;
}

}  // namespace

CodexProvider::CodexProvider(cli::CliConfig config, cli::CliHost host)
    : CliProvider(AiProviderId::Codex, std::move(config), std::move(host)) {}

std::expected<std::vector<ModelInfo>, AiError> CodexProvider::models(std::stop_token token) const {
  const RunOutput output = TRY(probe({"debug", "models"}, std::move(token)));
  auto models = read_codex_catalogue(output);
  std::lock_guard lock(catalogue_mutex_);
  catalogue_ = models;
  return models;
}

std::vector<std::string> CodexProvider::effort_levels(std::optional<std::string_view> model) const {
  const auto chosen = model ? std::optional<std::string>(*model) : config().model;
  std::lock_guard lock(catalogue_mutex_);
  return codex_effort_levels(catalogue_, chosen);
}

std::expected<SignInStatus, AiError> CodexProvider::check_sign_in(std::stop_token token) const {
  const RunOutput output = TRY(probe({"login", "status"}, std::move(token)));
  return read_codex_status(output);
}

std::expected<Completion, AiError> CodexProvider::complete(const CompletionRequest& request,
                                                           std::stop_token token) const {
  TRY(ensure_signed_in(token));
  const auto caps = CodexCapabilities::from_help(help_text({"exec", "--help"}));
  const RunDir dir = TRY(make_run_dir(id()));
  const auto schema = caps.output_schema ? cli::stripped_schema_text(request) : std::nullopt;
  if (schema) {
    auto written = platform::write_private_file(dir.path() / kCodexSchemaFile, *schema);
    if (!written) {
      return std::unexpected(
          AiError("schema file: " + written.error().message(), id(), AiErrorKind::Failed));
    }
  }
  const RunOutput output =
      TRY(run_agent({.args = codex_arguments(caps, dir.path(), schema.has_value(),
                                             chosen_model(request), chosen_effort(request)),
                     .stdin = cli::instructions_message(request),
                     .cwd = dir.path(),
                     .timeout = request.timeout},
                    std::move(token)));
  if (output.code != 0) {
    return std::unexpected(classify_failure(id(), output.code, output.stdout, output.stderr));
  }
  auto last_message = read_last_message(dir.path() / kCodexLastMessageFile);
  return Completion{.text = last_message ? std::move(*last_message) : output.stdout};
}

}  // namespace ai::providers
