/*
 * Builds the confirmation dialog for an AI agent's publish request and asks the user through the
 * webview app, one question at a time. Each ask call goes through ask_in_turn. It takes a ticket
 * at the back of waiting_ and waits under mutex_ until that ticket is at the front, then shows the
 * dialog and waits on a shared Reply for the callback or for stop. Whatever the outcome, the
 * ticket is erased and every waiter is woken, so the next question can be shown. Each answer is
 * logged.
 */
#include "shell/host/publish_question.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quor-core/log.h"
#include "shell/manifest.h"

namespace vantorium_desktop_lib {

namespace {

constexpr std::string_view kConfirmLog = "vantorium_desktop_lib::host::confirm";

// Items are comma-separated, with no separator after the last; an empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += ", ";
    text += item;
  }
  return text;
}

// What the dialog's callback hands to the waiting engine thread.
struct Reply {
  // A Reply is held through a shared_ptr that the callback also captures, so a dialog answered
  // after ask_in_turn has returned still writes to live memory.
  std::mutex mutex;
  std::condition_variable_any arrived;
  std::optional<bool> accepted;
};

}  // namespace

webview::Question publish_question(const engine::PublishSummary& summary) {
  // Only Apple gets a real version line, and a missing version reads as "editable / next version";
  // any other store shows "n/a (store listing)".
  const bool apple = summary.store == quor_core::Store::Apple;
  const std::string version =
      !apple ? "n/a (store listing)" : summary.version.value_or("editable / next version");
  std::string text = "An AI agent connected through MCP wants to publish listing changes.\n\n";
  text += std::string("Store: ") + (apple ? "App Store Connect" : "Google Play Console") + "\n";
  text += "App: " + summary.app_name + " (" + summary.app_id + ")\n";
  text += "Version: " + version + "\n";
  text +=
      "Locales (" + std::to_string(summary.locales.size()) + "): " + joined(summary.locales) + "\n";
  text += "Fields: " + engine::publish_fields_text(summary) + "\n\n";
  text += "Nothing is submitted for review. Publish only if you asked for this.";
  return {.title = "Publish listing requested by an AI agent",
          .text = std::move(text),
          .accept = "Publish",
          .decline = "Don't publish"};
}

engine::PublishAnswer PublishConfirmation::ask(const engine::PublishSummary& summary,
                                               std::stop_token stop) {
  const engine::PublishAnswer answer = ask_in_turn(publish_question(summary), std::move(stop));
  // The log records whether the answer was approved, the app id and the locale count; TimedOut and
  // Refused both log as "no".
  quor_core::log::info(kConfirmLog, "agent publish confirmation",
                       {{"approved", answer == engine::PublishAnswer::Approved ? "yes" : "no"},
                        {"app", summary.app_id},
                        {"locales", std::to_string(summary.locales.size())}});
  return answer;
}

engine::PublishAnswer PublishConfirmation::ask(const engine::AgentRequestQuestion& request,
                                               std::stop_token stop) {
  const engine::PublishAnswer answer = ask_in_turn({.title = request.title,
                                                    .text = request.text,
                                                    .accept = request.accept,
                                                    .decline = request.decline},
                                                   std::move(stop));
  quor_core::log::info(kConfirmLog, "agent request confirmation",
                       {{"approved", answer == engine::PublishAnswer::Approved ? "yes" : "no"},
                        {"request", request.title}});
  return answer;
}

engine::PublishAnswer PublishConfirmation::ask_in_turn(webview::Question question,
                                                       std::stop_token stop) {
  std::unique_lock lock(mutex_);
  // Tickets are numbered from next_ and appended, so questions are asked in arrival order. A
  // std::list iterator stays valid while other tickets are erased.
  const auto me = waiting_.insert(waiting_.end(), next_++);
  // The wait returns false if stop fires before this ticket reaches the front. The question is
  // then never shown and the answer stays TimedOut.
  const bool my_turn = turn_changed_.wait(lock, stop, [&] { return waiting_.begin() == me; });
  // The lock is released while the dialog is up, so others can join the line or time out
  // meanwhile.
  lock.unlock();
  engine::PublishAnswer answer = engine::PublishAnswer::TimedOut;
  if (my_turn) {
    app_.focus_window(manifest::kMainWindow);
    auto reply = std::make_shared<Reply>();
    const webview::QuestionId id = app_.ask(std::move(question), [reply](bool accepted) {
      std::lock_guard answered(reply->mutex);
      reply->accepted = accepted;
      reply->arrived.notify_all();
    });
    std::unique_lock waiting(reply->mutex);
    // The wait is true once the callback has stored an answer, even if stop fired too; it is false
    // only when stop comes first.
    if (reply->arrived.wait(waiting, stop, [&] { return reply->accepted.has_value(); })) {
      answer = *reply->accepted ? engine::PublishAnswer::Approved : engine::PublishAnswer::Refused;
    } else {
      // Unlocked first: the withdrawn dialog's late "no" takes the lock.
      waiting.unlock();
      app_.withdraw(id);
    }
  }
  // Every path reaches this point: leaving the line and waking all waiters lets the ticket now at
  // the front proceed.
  lock.lock();
  waiting_.erase(me);
  turn_changed_.notify_all();
  return answer;
}

}  // namespace vantorium_desktop_lib
