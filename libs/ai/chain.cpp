/*
 * ProviderChain sends every information query to the first provider and runs completions down the
 * list. `chain_moves_on` decides which failures pass the request on to the next provider, and
 * `chain_log_name` labels the log line for each provider passed over.
 */
#include "ai/chain.h"

#include <string>
#include <utility>

#include "ai/connectivity.h"
#include "quor-core/log.h"

namespace ai {
namespace {

// Any other kind, e.g. ModelUnavailable or TimedOut, ends the chain at once with that error.
bool chain_moves_on(AiErrorKind kind) {
  return kind == AiErrorKind::NotInstalled || kind == AiErrorKind::NotSignedIn ||
         kind == AiErrorKind::RateLimited;
}

// The provider as the log names it.
std::string_view chain_log_name(AiProviderId id) {
  switch (id) {
    case AiProviderId::ClaudeCode:
      return "ClaudeCode";
    case AiProviderId::Codex:
      return "Codex";
    case AiProviderId::OpenCode:
      return "OpenCode";
    case AiProviderId::Ollama:
      return "Ollama";
  }
  // Reached only for a value outside the listed enumerators.
  return "Unknown";
}

}  // namespace

ProviderChain::ProviderChain(std::vector<std::shared_ptr<const AiProvider>> providers)
    : providers_(std::move(providers)) {}

// Fallbacks are never asked for information, only for completions.
AiProviderId ProviderChain::id() const {
  return first().id();
}

bool ProviderChain::accepts_schema() const {
  return first().accepts_schema();
}

std::vector<FoundInstallation> ProviderChain::installations() const {
  return first().installations();
}

std::expected<SignInStatus, AiError> ProviderChain::sign_in_status(std::stop_token token) const {
  return first().sign_in_status(std::move(token));
}

std::expected<std::vector<ModelInfo>, AiError> ProviderChain::models(std::stop_token token) const {
  return first().models(std::move(token));
}

std::vector<std::string> ProviderChain::effort_levels(std::optional<std::string_view> model) const {
  return first().effort_levels(model);
}

std::expected<Completion, AiError> ProviderChain::complete(const CompletionRequest& request,
                                                           std::stop_token token) const {
  std::optional<AiError> last_error;
  CompletionRequest fallback_request = request;
  fallback_request.model.reset();
  fallback_request.effort.reset();
  for (std::size_t i = 0; i < providers_.size(); ++i) {
    const AiProvider& provider = *providers_[i];
    // With providers [ClaudeCode, Ollama] and model "x", ClaudeCode gets "x"; if it is
    // rate-limited, Ollama gets no model and uses its default.
    auto answer = provider.complete(i == 0 ? request : fallback_request, token);
    if (answer) return answer;
    // The provider is attached before the kind is checked, so both a returned error and the log
    // line name the provider that failed.
    AiError error = answer.error().with_provider(provider.id());
    if (!chain_moves_on(error.kind())) return std::unexpected(std::move(error));
    quor_core::log::info(
        "ai::providers", "provider unavailable, trying next",
        {{"from", std::string(chain_log_name(provider.id()))}, {"error", error.message()}});
    // Only the last unavailable error is kept; earlier ones appear only in the log.
    last_error = std::move(error);
  }
  // The "no provider" error arises only when the loop never ran, that is with an empty list.
  return std::unexpected(
      last_error.value_or(AiError("no provider", std::nullopt, AiErrorKind::NotInstalled)));
}

// Runs the test against the chain as a whole, not against one member.
ConnectivityReport ProviderChain::test(const quor_core::Clock& clock, std::stop_token token) const {
  return run_connectivity_test(*this, clock, std::move(token));
}

}  // namespace ai
