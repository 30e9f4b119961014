#pragma once

// An AI provider whose installations, sign-in, models, connection test and
// answers are set by the test, and a maker that hands out one of them per id.
#include <array>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/provider.h"
#include "engine/core/ai_providers.h"

namespace engine::testing {

class ScriptedAiProvider final : public ai::AiProvider {
 public:
  explicit ScriptedAiProvider(ai::AiProviderId id) : id_(id) {}

  std::vector<ai::FoundInstallation> found;
  std::expected<ai::SignInStatus, ai::AiError> sign_in = ai::SignInStatus{.signed_in = true};
  std::expected<std::vector<ai::ModelInfo>, ai::AiError> offered = std::vector<ai::ModelInfo>{};
  // Replaces the shared readiness steps (a model server answers without a copy).
  std::optional<ai::ProviderReadiness> readiness;
  ai::ConnectivityReport report;
  mutable int models_calls = 0;
  // Runs at each complete() call before it answers: what changes while the
  // agent is thinking.
  std::function<void()> while_asked;

  using Answer = std::expected<ai::Completion, ai::AiError>;

  // The next complete() calls answer these, in order; jobs ask from their
  // own threads, so the queue and the record are locked.
  void script(std::vector<Answer> answers) {
    std::lock_guard lock(mutex_);
    answers_.assign(answers.begin(), answers.end());
  }
  void script_texts(const std::vector<std::string>& texts) {
    std::vector<Answer> answers;
    for (const std::string& text : texts) answers.push_back(ai::Completion{.text = text});
    script(std::move(answers));
  }
  std::vector<ai::CompletionRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  ai::AiProviderId id() const override { return id_; }
  bool accepts_schema() const override { return true; }
  std::vector<ai::FoundInstallation> installations() const override { return found; }
  std::expected<ai::SignInStatus, ai::AiError> sign_in_status(std::stop_token) const override {
    return sign_in;
  }
  std::expected<std::vector<ai::ModelInfo>, ai::AiError> models(std::stop_token) const override {
    ++models_calls;
    return offered;
  }
  std::vector<std::string> effort_levels(std::optional<std::string_view>) const override {
    return {};
  }
  std::expected<ai::Completion, ai::AiError> complete(const ai::CompletionRequest& request,
                                                      std::stop_token) const override {
    if (while_asked) while_asked();
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (answers_.empty()) {
      return std::unexpected(ai::AiError("not scripted", id_, ai::AiErrorKind::Failed));
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
  }
  ai::ProviderReadiness resolve_installation(std::stop_token token) const override {
    return readiness ? *readiness : AiProvider::resolve_installation(std::move(token));
  }
  ai::ConnectivityReport test(const quor_core::Clock&, std::stop_token) const override {
    return report;
  }

 private:
  ai::AiProviderId id_;
  mutable std::mutex mutex_;
  mutable std::deque<Answer> answers_;
  mutable std::vector<ai::CompletionRequest> requests_;
};

// One scripted provider per id, nothing installed until the test says so.
struct ScriptedAiProviders {
  std::array<std::shared_ptr<ScriptedAiProvider>, 4> providers = {
      std::make_shared<ScriptedAiProvider>(ai::AiProviderId::ClaudeCode),
      std::make_shared<ScriptedAiProvider>(ai::AiProviderId::Codex),
      std::make_shared<ScriptedAiProvider>(ai::AiProviderId::OpenCode),
      std::make_shared<ScriptedAiProvider>(ai::AiProviderId::Ollama)};

  ScriptedAiProvider& operator[](ai::AiProviderId id) {
    return *providers[static_cast<std::size_t>(id)];
  }

  // The engine's maker; it keeps the providers alive.
  AiProviderMaker maker() const {
    return [providers = providers](ai::AiProviderId id, const settings::Settings&) {
      return std::shared_ptr<const ai::AiProvider>(providers[static_cast<std::size_t>(id)]);
    };
  }
};

}  // namespace engine::testing
