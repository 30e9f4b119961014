#pragma once

// An AppHandle that records what the program asks of it, for tests
// without a display. Calls run at once on the calling thread.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "webview/app_handle.h"

namespace desktop_tests {

struct Emitted {
  std::string channel;
  nlohmann::json payload;
};

class FakeApp final : public webview::AppHandle {
 public:
  void emit(std::string_view channel, const nlohmann::json& payload,
            std::function<void(std::string_view)> on_failure) override {
    std::lock_guard lock(mutex_);
    if (fail_emits) return on_failure("the window is closed");
    emitted.push_back({std::string(channel), payload});
  }
  void show_error_dialog(std::string title, std::string text,
                         std::function<void()> on_closed) override {
    dialog_title = std::move(title);
    dialog_text = std::move(text);
    close_dialog = std::move(on_closed);
  }
  // Keeps the question; a test answers it through `answer_question`.
  webview::QuestionId ask(webview::Question question, webview::Answered on_answered) override {
    std::lock_guard lock(mutex_);
    questions.push_back(std::move(question));
    answer_question = std::move(on_answered);
    questions_changed.notify_all();
    return questions.size();
  }
  // A withdrawn question answers no, as the closed dialog does.
  void withdraw(webview::QuestionId id) override {
    webview::Answered answered;
    {
      std::lock_guard lock(mutex_);
      withdrawn.push_back(id);
      answered = std::exchange(answer_question, nullptr);
      questions_changed.notify_all();
    }
    if (answered) answered(false);
  }
  // Answers the open question; false when there is none.
  bool answer(bool accepted) {
    webview::Answered answered;
    {
      std::lock_guard lock(mutex_);
      answered = std::exchange(answer_question, nullptr);
    }
    if (!answered) return false;
    answered(accepted);
    return true;
  }
  // Waits until `count` questions have been asked.
  bool asked(std::size_t count) {
    std::unique_lock lock(mutex_);
    return questions_changed.wait_for(lock, std::chrono::seconds(60),
                                      [&] { return questions.size() >= count; });
  }
  // Answers at once with `pick_answer`; without one the answer is dropped.
  void pick_file(webview::OpenFileDialog dialog, webview::FileChosen on_chosen) override {
    picked_dialog = std::move(dialog);
    if (pick_answer) on_chosen(*pick_answer);
  }
  std::expected<void, std::string> open_uri(std::string_view uri) override {
    opened.emplace_back(uri);
    if (desktop_failure) return std::unexpected(*desktop_failure);
    return {};
  }
  std::expected<void, std::string> reveal_file(const std::filesystem::path& file) override {
    revealed.push_back(file);
    if (desktop_failure) return std::unexpected(*desktop_failure);
    return {};
  }
  void focus_window(std::string_view label) override { focused.emplace_back(label); }
  void notify(std::string title, std::string body) override {
    notifications.emplace_back(std::move(title) + ": " + std::move(body));
  }
  void set_page_scheme(webview::PageScheme scheme) override { page_scheme = scheme; }
  void exit(int code) override { exit_code = code; }

  std::vector<Emitted> events() {
    std::lock_guard lock(mutex_);
    return emitted;
  }

  bool fail_emits = false;
  std::optional<std::string> dialog_title;
  std::optional<std::string> dialog_text;
  std::function<void()> close_dialog;
  std::vector<webview::Question> questions;
  std::vector<webview::QuestionId> withdrawn;
  std::optional<webview::OpenFileDialog> picked_dialog;
  std::optional<std::optional<std::string>> pick_answer;
  std::vector<std::string> opened;
  std::vector<std::filesystem::path> revealed;
  std::optional<std::string> desktop_failure;  // what open_uri and reveal_file fail with
  std::vector<std::string> focused;
  std::vector<std::string> notifications;
  std::optional<int> exit_code;
  std::optional<webview::PageScheme> page_scheme;

 private:
  std::mutex mutex_;
  std::condition_variable questions_changed;
  webview::Answered answer_question;
  std::vector<Emitted> emitted;
};

}  // namespace desktop_tests
