/*
 * Runs one provider's agent command-line program. `resolve_program` picks the executable: the
 * pinned path, then the newest copy remembered from the last `installations` probe, then the first
 * discovered one. `run` then builds the child environment and hands the spec to the host's runner.
 * Three caches, each behind its own mutex and changed from const methods, keep the newest copy,
 * help texts and a signed-in status. The status is dropped after any nonzero exit from `run_agent`
 * and before each explicit `sign_in_status` query.
 */
#include "ai/cli/cli_provider.h"

#include <system_error>
#include <utility>

#include "ai/connectivity.h"
#include "ai/discovery.h"
#include "ai/installations.h"
#include "ai/sign_in_guard.h"
#include "quor-core/text/utf8.h"

namespace ai::cli {
namespace {

namespace fs = std::filesystem;

// The limit for `probe` runs, including the help-text probes, which have no stop token.
constexpr auto kProbeTimeout = std::chrono::seconds(20);

bool names_existing_file(const fs::path& path) {
  std::error_code error;
  // The error_code overload answers false for a missing or unreadable path instead of throwing.
  return fs::is_regular_file(path, error);
}

std::optional<std::string> choice_or_default(const std::optional<std::string>& requested,
                                             const std::optional<std::string>& fallback) {
  // A present request wins even when empty, so requested "" with a configured "gpt" answers
  // nullopt rather than "gpt".
  const auto& choice = requested ? requested : fallback;
  if (!choice || choice->empty()) return std::nullopt;
  return choice;
}

}  // namespace

CliHost CliHost::system() {
  // Captures every variable, because `child_env` can only pass on what the snapshot's vars hold.
  return CliHost{.env = AgentEnv::capture(true),
                 .runner = std::make_shared<const SystemProcessRunner>()};
}

CliProvider::CliProvider(AiProviderId id, CliConfig config, CliHost host)
    : id_(id), config_(std::move(config)), host_(std::move(host)) {}

std::vector<FoundInstallation> CliProvider::installations() const {
  auto probed = probe_installations(*host_.runner, host_.env, id_, config_.pinned_path);
  {
    std::lock_guard lock(default_copy_mutex_);
    // The newest copy found replaces whatever an earlier call remembered.
    default_copy_ = std::move(probed.newest);
  }
  return std::move(probed.installations);
}

std::expected<SignInStatus, AiError> CliProvider::sign_in_status(std::stop_token token) const {
  // An explicit query always runs the check anew rather than answering from the cache.
  forget_sign_in();
  return sign_in_cached(std::move(token));
}

ConnectivityReport CliProvider::test(const quor_core::Clock& clock, std::stop_token token) const {
  return run_connectivity_test(*this, clock, std::move(token));
}

std::expected<fs::path, AiError> CliProvider::resolve_program() const {
  // A pinned path that no longer names a regular file falls through quietly to the remembered copy
  // and discovery.
  if (config_.pinned_path && names_existing_file(*config_.pinned_path)) {
    return *config_.pinned_path;
  }
  std::optional<fs::path> default_copy;
  {
    std::lock_guard lock(default_copy_mutex_);
    // Copied out so that the file check runs without holding the mutex.
    default_copy = default_copy_;
  }
  if (default_copy && names_existing_file(*default_copy)) return *default_copy;
  // Discovery order, without the version probes: a run must not wait for them.
  auto found = discover_installations(host_.env, id_);
  if (found.empty()) {
    return std::unexpected(AiError("no installation found", id_, AiErrorKind::NotInstalled));
  }
  return std::move(found.front().path);
}

std::expected<RunOutput, AiError> CliProvider::run(CliRunRequest request,
                                                   std::stop_token token) const {
  // Resolved on every run, so a copy removed since `installations` is noticed here.
  auto program = resolve_program();
  if (!program) return std::unexpected(program.error());
  RunSpec spec{.program = *program,
               .args = std::move(request.args),
               .env = child_env(host_.env, *program, request.env_extra),
               .cwd = std::move(request.cwd),
               .stdin = std::move(request.stdin),
               .timeout = request.timeout,
               .max_output_bytes = host_.max_output_bytes};
  auto output = host_.runner->run(std::move(spec), std::move(token));
  if (!output) return std::unexpected(output.error().with_provider(id_));
  // A nonzero exit is still a success here; callers read `code`.
  return output;
}

std::expected<RunOutput, AiError> CliProvider::probe(std::vector<std::string> args,
                                                     std::stop_token token) const {
  return run({.args = std::move(args), .timeout = kProbeTimeout}, std::move(token));
}

std::string CliProvider::help_text(const std::vector<std::string>& args) const {
  // The pinned path is part of the key, so another pinned copy is asked anew.
  std::string key = config_.pinned_path ? "pinned:" + config_.pinned_path->string() : "found";
  key += '|';
  for (std::size_t i = 0; i < args.size(); ++i) key += (i == 0 ? "" : " ") + args[i];
  {
    std::lock_guard lock(help_mutex_);
    // Lookup and insert take the lock separately, so two threads that miss together both probe,
    // and the later insert wins.
    if (auto hit = help_cache_.find(key); hit != help_cache_.end()) return hit->second;
  }
  auto output = probe(args, std::stop_token());
  // A failed run gives empty text, and only non-blank text is cached, so it is probed again next
  // time.
  std::string text = output ? output->stdout + "\n" + output->stderr : std::string();
  if (!quor_core::utf8::trim_white_space(text).empty()) {
    std::lock_guard lock(help_mutex_);
    help_cache_.insert_or_assign(std::move(key), text);
  }
  return text;
}

std::expected<SignInStatus, AiError> CliProvider::sign_in_cached(std::stop_token token) const {
  {
    std::lock_guard lock(sign_in_mutex_);
    if (sign_in_) return *sign_in_;
  }
  auto status = check_sign_in(std::move(token));
  // Only a signed-in status is cached, so a signed-out one is checked again on every call and a
  // later sign-in is noticed.
  if (status && status->signed_in) {
    std::lock_guard lock(sign_in_mutex_);
    sign_in_ = *status;
  }
  return status;
}

void CliProvider::forget_sign_in() const {
  std::lock_guard lock(sign_in_mutex_);
  sign_in_.reset();
}

std::expected<void, AiError> CliProvider::ensure_signed_in(std::stop_token token) const {
  auto status = sign_in_cached(std::move(token));
  if (!status) return std::unexpected(status.error());
  // With a status in hand, `ensure_subscription_sign_in` applies the billing setting to decide.
  return ensure_subscription_sign_in(id_, config_.allow_api_billing, *status);
}

std::expected<RunOutput, AiError> CliProvider::run_agent(CliRunRequest request,
                                                         std::stop_token token) const {
  auto output = run(std::move(request), std::move(token));
  // Any nonzero exit drops the cached status, so the next `ensure_signed_in` checks again; a run
  // that failed to start keeps it.
  if (output && output->code != 0) forget_sign_in();
  return output;
}

std::optional<std::string> CliProvider::chosen_model(const CompletionRequest& request) const {
  // The request's choice first, then the configured one.
  return choice_or_default(request.model, config_.model);
}

std::optional<std::string> CliProvider::chosen_effort(const CompletionRequest& request) const {
  return choice_or_default(request.effort, config_.effort);
}

}  // namespace ai::cli
