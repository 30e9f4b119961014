#pragma once

// The question put to the user before an AI agent's publish, and the
// waiting for the answer: one question on screen at a time, in the order
// they came, each given up when the engine stops waiting.
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <stop_token>

#include "engine/core/host.h"
#include "engine/core/publish_summary.h"
#include "webview/app_handle.h"

namespace vantorium_desktop_lib {

// The dialog's words for `summary`.
webview::Question publish_question(const engine::PublishSummary& summary);

class PublishConfirmation {
 public:
  explicit PublishConfirmation(webview::AppHandle& app) : app_(app) {}

  // Waits for its turn, brings the main window forward, asks and waits for
  // the answer. When `stop` fires first (the engine's time-out), the
  // question is withdrawn, its dialog closed, and the answer is TimedOut.
  engine::PublishAnswer ask(const engine::PublishSummary& summary, std::stop_token stop);

  // Any other question about an agent's request, asked the same way and in
  // the same line.
  engine::PublishAnswer ask(const engine::AgentRequestQuestion& request, std::stop_token stop);

 private:
  engine::PublishAnswer ask_in_turn(webview::Question question, std::stop_token stop);

  webview::AppHandle& app_;
  std::mutex mutex_;
  std::condition_variable_any turn_changed_;
  std::list<std::uint64_t> waiting_;  // the first one is asking
  std::uint64_t next_ = 0;
};

}  // namespace vantorium_desktop_lib
