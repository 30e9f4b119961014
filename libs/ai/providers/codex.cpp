/*
 * Runs Codex as a provider. models runs the catalogue command and stores its result under the
 * mutex for effort_levels to read later. complete checks sign-in, probes "exec --help", writes the
 * schema file into a private run folder when the agent takes one, and runs the agent there with
 * the instructions on standard input. On a zero exit the last-message file is preferred to
 * standard output.
 */
#include "ai/providers/codex.h"

#include <fmt/format.h>

#include <cstdint>
#include <variant>

#include "ai/classify.h"
#include "ai/cli/request_text.h"
#include "ai/providers/codex_reading.h"
#include "ai/run_dir.h"
#include "platform/bounded_read.h"
#include "platform/private_file.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace ai::providers {
namespace {

// The agent's last message, when it wrote a readable, non-blank one. A file
// past `max_bytes` is refused, whether it was that large from the start or
// grew while it was read; anything but a regular file (the agent may leave
// a folder or a pipe there) reads as no message.
std::expected<std::optional<std::string>, AiError> read_last_message(
    const std::filesystem::path& path, std::size_t max_bytes) {
  auto text = platform::read_file_bounded(path, max_bytes);
  if (!text) {
    // Only an OsError counts as no message; every other error kind is reported as the size limit.
    if (std::holds_alternative<platform::OsError>(text.error())) return std::nullopt;
    return std::unexpected(AiError(fmt::format("answer file larger than {} bytes", max_bytes),
                                   AiProviderId::Codex, AiErrorKind::Failed));
  }
  // Invalid UTF-8 reads as no message, so complete falls back to standard output rather than
  // failing.
  if (!quor_core::utf8::is_valid(*text)) return std::nullopt;
  if (quor_core::utf8::trim_white_space(*text).empty()) return std::nullopt;
  return *std::move(text);
}

}  // namespace

CodexProvider::CodexProvider(cli::CliConfig config, cli::CliHost host)
    : CliProvider(AiProviderId::Codex, std::move(config), std::move(host)) {}

std::expected<std::vector<ModelInfo>, AiError> CodexProvider::models(std::stop_token token) const {
  const RunOutput output = TRY(probe({"debug", "models"}, std::move(token)));
  // A failed or unreadable catalogue gives an empty list, which still replaces the stored one.
  auto models = read_codex_catalogue(output);
  std::lock_guard lock(catalogue_mutex_);
  catalogue_ = models;
  return models;
}

std::vector<std::string> CodexProvider::effort_levels(std::optional<std::string_view> model) const {
  // With no model given, the configured one is looked up; codex_effort_levels copes when that is
  // empty too.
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
  // The request's schema is used only when the agent knows --output-schema; otherwise it is
  // dropped and with_schema is false.
  const auto schema = caps.output_schema ? cli::stripped_schema_text(request) : std::nullopt;
  if (schema) {
    auto written = platform::write_private_file(dir.path() / kCodexSchemaFile, *schema);
    if (!written) {
      return std::unexpected(
          AiError("schema file: " + written.error().message(), id(), AiErrorKind::Failed));
    }
  }
  RunOutput output =
      TRY(run_agent({.args = codex_arguments(caps, dir.path(), schema.has_value(),
                                             chosen_model(request), chosen_effort(request)),
                     .stdin = cli::instructions_message(request),
                     .cwd = dir.path(),
                     .timeout = request.timeout},
                    std::move(token)));
  // A non-zero exit fails here before the last-message file is read, even if one was written.
  if (output.code != 0) {
    return std::unexpected(classify_failure(id(), output.code, output.stdout, output.stderr));
  }
  // The file is held to the same byte limit as the run's output.
  auto last_message =
      TRY(read_last_message(dir.path() / kCodexLastMessageFile, max_output_bytes()));
  // A missing, blank or unreadable last message gives all of standard output as the answer.
  return Completion{.text = last_message ? std::move(*last_message) : std::move(output.stdout)};
}

}  // namespace ai::providers
