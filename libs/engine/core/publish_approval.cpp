/*
 * await_user_approval puts the host's question on the calling thread while a timer thread sleeps
 * on the engine's clock; the timer and the caller's stop both fire the one withdraw token that the
 * host's ask receives. Afterwards the answer, the timer's flag and the caller's stop choose
 * between success, cancelled and not_approved. The two wrappers supply only the host call and the
 * refusal texts.
 */
#include "engine/core/publish_approval.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/core/engine.h"

namespace engine {

std::expected<void, ApiError> await_user_approval(
    const Engine& engine, const std::function<PublishAnswer(std::stop_token)>& ask,
    RefusalTexts texts, std::stop_token stop) {
  std::stop_source withdraw;
  // Forwards the caller's stop into `withdraw`, so a caller that goes away also withdraws the
  // question.
  const std::stop_callback caller_gone(stop, [&withdraw] { withdraw.request_stop(); });
  std::atomic<bool> timed_out = false;
  PublishAnswer answer = PublishAnswer::Refused;
  {
    // The timer withdraws the question when the time is up; the answer
    // ends the timer. Capped at a century, the clock's sleep cannot
    // overflow.
    const auto timeout = std::min<std::chrono::nanoseconds>(engine.config().publish_confirm_timeout,
                                                            std::chrono::years(100));
    // The jthread's destructor at the end of this block requests its stop and joins it, so the
    // timer has ended before the answer is read; `timed_out` is atomic because the timer thread
    // writes it.
    std::jthread timer([&](std::stop_token answered) {
      if (engine.clock().sleep(timeout, answered)) {
        timed_out = true;
        withdraw.request_stop();
      }
    });
    answer = ask(withdraw.get_token());
  }
  // The host's answer decides: a yes it took before it saw the withdrawal
  // was the user's.
  if (answer == PublishAnswer::Approved) return {};
  // A stop that came from the caller rather than the timer is cancellation, even if the host then
  // answered TimedOut or Refused.
  if (stop.stop_requested() && !timed_out) {
    return std::unexpected(ApiError(ErrorCode::Cancelled, "stopped"));
  }
  if (answer == PublishAnswer::TimedOut) {
    return std::unexpected(ApiError(ErrorCode::NotApproved, std::string(texts.timed_out)));
  }
  return std::unexpected(ApiError(ErrorCode::NotApproved, std::string(texts.refused)));
}

std::expected<void, ApiError> await_publish_approval(const Engine& engine,
                                                     const PublishSummary& summary,
                                                     std::stop_token stop) {
  return await_user_approval(
      engine,
      [&](std::stop_token withdrawn) {
        return engine.host().confirm_publish(summary, std::move(withdrawn));
      },
      {.refused = "the user did not approve this publish in the app",
       .timed_out = "publish confirmation timed out in the app; nothing was published"},
      std::move(stop));
}

std::expected<void, ApiError> await_agent_request_approval(const Engine& engine,
                                                           const AgentRequestQuestion& question,
                                                           RefusalTexts texts,
                                                           std::stop_token stop) {
  return await_user_approval(
      engine,
      [&](std::stop_token withdrawn) {
        return engine.host().confirm_agent_request(question, std::move(withdrawn));
      },
      texts, std::move(stop));
}

}  // namespace engine
