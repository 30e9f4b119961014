/*
 * Builds the questions put to the user when an agent asks to install an update or send feedback,
 * and runs the three host actions behind them. For an agent, install_update and send_feedback
 * first wait on await_agent_request_approval. A refusal or timeout returns its error before the
 * host is called. check_updates only passes the host's status on as an event.
 */
#include "engine/workflows/system.h"

#include <string>

#include "engine/core/publish_approval.h"
#include "quor-core/text/utf8.h"

namespace engine::workflows {
namespace {

// Of the agent's feedback message, the dialog shows at most this many
// characters.
constexpr std::size_t kShownMessageChars = 600;

// Counts UTF-8 characters by their lead bytes, meaning any byte not of the form 10xxxxxx, so a cut
// never splits a multi-byte sequence. The text is cut where the 601st character starts: 601 ASCII
// letters give 600 letters plus "…", while exactly 600 come back whole.
std::string shown_message(std::string_view message) {
  std::size_t chars = 0;
  for (std::size_t at = 0; at < message.size(); ++at) {
    const bool starts_char = (static_cast<unsigned char>(message[at]) & 0xC0) != 0x80;
    if (starts_char && chars++ == kShownMessageChars) {
      return std::string(message.substr(0, at)) + "…";
    }
  }
  return std::string(message);
}

}  // namespace

AgentRequestQuestion update_question(const UpdateStatus& status) {
  // A missing latest version leaves the sentence without one and without a stray space.
  const std::string version = status.latest ? " " + *status.latest : std::string();
  return {.title = "Update requested by an AI agent",
          .text = "An AI agent connected through MCP wants to install the Vantorium update" +
                  version +
                  ". Vantorium restarts once it is installed.\n\nInstall only if you asked for "
                  "this.",
          .accept = "Install and restart",
          .decline = "Don't install"};
}

AgentRequestQuestion feedback_question(const Feedback& feedback) {
  // Any kind other than Bug is called an idea.
  std::string text = std::string("An AI agent connected through MCP wants to send this ") +
                     (feedback.kind == api::FeedbackKind::Bug ? "bug report" : "idea") +
                     " to the Vantorium team:\n\n" + shown_message(feedback.message) + "\n\n";
  // Only the message is shortened; the e-mail address is shown whole.
  if (feedback.email) text += "With your e-mail address " + *feedback.email + ".\n";
  if (feedback.screenshot) text += "With a picture.\n";
  text += "Send only if you want this sent.";
  return {.title = "Feedback requested by an AI agent",
          .text = std::move(text),
          .accept = "Send",
          .decline = "Don't send"};
}

std::expected<void, ApiError> check_updates(const Engine& engine, std::stop_token stop) {
  // A host failure returns here, before any event is sent.
  UpdateStatus status = TRY(engine.host().check_updates(stop));
  engine.events().send(std::move(status));
  return {};
}

std::expected<void, ApiError> install_update(const Engine& engine, bool from_agent,
                                             std::stop_token stop) {
  if (from_agent) {
    TRY(await_agent_request_approval(
        engine, update_question(engine.host().update_status()),
        {.refused = "the user did not allow this update in the app; nothing was installed",
         .timed_out = "the question about this update timed out in the app; nothing was "
                      "installed"},
        stop));
  }
  return engine.host().install_update(stop);
}

std::expected<void, ApiError> send_feedback(const Engine& engine, Feedback feedback,
                                            bool from_agent, std::stop_token stop) {
  // The blank test comes before the approval, so the user is never asked about an empty message.
  // Only the trimmed copy is tested; the message sent is the untrimmed one.
  if (quor_core::utf8::trim_white_space(feedback.message).empty()) {
    return std::unexpected(ApiError::invalid_input("write a message first"));
  }
  if (from_agent) {
    TRY(await_agent_request_approval(
        engine, feedback_question(feedback),
        {.refused = "the user did not allow sending this feedback in the app; nothing was sent",
         .timed_out = "the question about this feedback timed out in the app; nothing was sent"},
        stop));
  }
  return engine.host().send_feedback(std::move(feedback), stop);
}

}  // namespace engine::workflows
