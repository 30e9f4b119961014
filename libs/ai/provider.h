#pragma once

// The one interface of every AI back end: the command-line agents, the
// Ollama server and the chain that strings several of them together.
//
// Objects are shared (std::shared_ptr<const AiProvider>) and called from
// several threads at once; every operation is const and keeps its own state
// on its own stack. Operations block their calling thread; the stop token is
// the token of the job the call runs for, and a stopped call ends with
// AiErrorKind::Cancelled.
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "ai/completion.h"
#include "ai/error.h"
#include "ai/provider_id.h"
#include "ai/records.h"
#include "quor-core/clock.h"

namespace ai {

class AiProvider {
 public:
  virtual ~AiProvider() = default;

  virtual AiProviderId id() const = 0;
  // True when the provider hands the request's answer schema to its back end.
  virtual bool accepts_schema() const = 0;
  // Every installed copy found; never fails.
  virtual std::vector<FoundInstallation> installations() const = 0;
  virtual std::expected<SignInStatus, AiError> sign_in_status(std::stop_token token) const = 0;
  virtual std::expected<std::vector<ModelInfo>, AiError> models(std::stop_token token) const = 0;
  // The effort names valid for the model (absent: the configured default).
  virtual std::vector<std::string> effort_levels(std::optional<std::string_view> model) const = 0;
  virtual std::expected<Completion, AiError> complete(const CompletionRequest& request,
                                                      std::stop_token token) const = 0;
  // Installed and signed in? The form shared by the command-line agents and
  // the chain: installations first, and the sign-in status only when there
  // is one.
  virtual ProviderReadiness resolve_installation(std::stop_token token) const;
  // Asks a tiny question whose answer is known; `clock` times the answer.
  virtual ConnectivityReport test(const quor_core::Clock& clock, std::stop_token token) const = 0;
};

}  // namespace ai
