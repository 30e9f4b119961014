/*
 * Defines a scripted in-memory provider for tests. `script` queues answers that later `complete`
 * calls return in order, and each request is recorded whether or not an answer is left. Sign-in
 * checks return a settable status and are counted. The recording and queue members are mutable
 * because the provider interface's methods are const.
 */
#pragma once

// A provider that answers from a script and records what it was asked.
#include <deque>
#include <expected>
#include <vector>

#include "ai/provider.h"

namespace ai::testing {

class FakeProvider final : public AiProvider {
 public:
  using Answer = std::expected<Completion, AiError>;

  explicit FakeProvider(AiProviderId id = AiProviderId::Codex) : id_(id) {}

  // The next complete() calls answer these, in order.
  void script(std::vector<Answer> answers) { answers_.assign(answers.begin(), answers.end()); }
  // Returned unchanged by `installations`.
  void set_installations(std::vector<FoundInstallation> found) { installations_ = found; }
  void set_sign_in(std::expected<SignInStatus, AiError> status) { sign_in_ = status; }

  // Every request `complete` received, in order, including those that found the script empty.
  const std::vector<CompletionRequest>& requests() const { return requests_; }
  int sign_in_calls() const { return sign_in_calls_; }

  AiProviderId id() const override { return id_; }
  bool accepts_schema() const override { return true; }
  std::vector<FoundInstallation> installations() const override { return installations_; }
  // Counts every call so tests can tell whether sign-in was checked again.
  std::expected<SignInStatus, AiError> sign_in_status(std::stop_token) const override {
    ++sign_in_calls_;
    return sign_in_;
  }
  std::expected<std::vector<ModelInfo>, AiError> models(std::stop_token) const override {
    return std::vector<ModelInfo>{};
  }
  std::vector<std::string> effort_levels(std::optional<std::string_view>) const override {
    return {};
  }
  // The request is recorded before the queue is checked, so an exhausted script still logs the
  // call and then fails with "script ran out".
  std::expected<Completion, AiError> complete(const CompletionRequest& request,
                                              std::stop_token) const override {
    requests_.push_back(request);
    if (answers_.empty())
      return std::unexpected(AiError("script ran out", id_, AiErrorKind::Failed));
    // Copied out before popping, since the front is gone afterwards.
    Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  ConnectivityReport test(const quor_core::Clock&, std::stop_token) const override { return {}; }

 private:
  AiProviderId id_;
  std::vector<FoundInstallation> installations_;
  // Signed in unless a test sets otherwise.
  std::expected<SignInStatus, AiError> sign_in_ = SignInStatus{.signed_in = true};
  // Answers are taken from the front, hence a deque.
  mutable std::deque<Answer> answers_;
  mutable std::vector<CompletionRequest> requests_;
  mutable int sign_in_calls_ = 0;
};

// Builds a plain-text completion with no structured part.
inline Completion text_answer(std::string text) {
  return Completion{.text = std::move(text), .structured = nullptr};
}

}  // namespace ai::testing
