#pragma once

// What the engine asks of the program that hosts it: self-update, feedback,
// OS notifications, alert e-mail through the vendor's service, and the
// user's confirmation before an AI agent publishes. The desktop shell
// implements it; DefaultHost answers when the engine runs headless.
//
// One object serves every engine thread at once. update_status and notify
// answer at once; the other operations may wait (the network, the user) and
// run on the calling thread; `stop` asks them to give up early.
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "engine/base/api_error.h"
#include "engine/core/feedback.h"
#include "engine/core/update_status.h"

namespace engine {

// Written by the alert delivery and the publish arm (publish_summary.h).
struct AlertEmailRequest;
struct PublishSummary;

// The user's answer to an agent's publish or other request. TimedOut: the
// question was withdrawn before the user answered (the engine stopped
// waiting).
enum class PublishAnswer : std::uint8_t { Approved, Refused, TimedOut };

// What an agent asks that restarts the program or sends the user's data
// away (installing an update, sending feedback), put to the user first:
// the question's title and text and its two answers.
struct AgentRequestQuestion {
  std::string title;
  std::string text;
  std::string accept;
  std::string decline;
};

class HostServices {
 public:
  virtual ~HostServices() = default;

  virtual UpdateStatus update_status() = 0;
  virtual std::expected<UpdateStatus, ApiError> check_updates(std::stop_token stop) = 0;
  virtual std::expected<void, ApiError> install_update(std::stop_token stop) = 0;
  virtual std::expected<void, ApiError> send_feedback(Feedback feedback, std::stop_token stop) = 0;
  // Cannot fail: an implementation logs its own errors.
  virtual void notify(std::string_view title, std::string_view body) = 0;
  virtual std::expected<void, ApiError> send_alert_email(const AlertEmailRequest& request,
                                                         std::stop_token stop) = 0;
  // The address alert e-mails go to; none while no account is known.
  virtual std::optional<std::string> account_email() { return std::nullopt; }
  // Asks the user and waits for the answer. The engine keeps the time-out:
  // `stop` fires when it gives up waiting, and the host then withdraws the
  // question and answers TimedOut. Anything but the user's yes or no (a
  // question that cannot be shown) is Refused.
  virtual PublishAnswer confirm_publish(const PublishSummary& summary, std::stop_token stop) = 0;
  // Asks the user whether an agent may go on with a request, with the same
  // time-out rule as confirm_publish. A host that cannot ask refuses.
  virtual PublishAnswer confirm_agent_request(const AgentRequestQuestion& question,
                                              std::stop_token stop) {
    (void)question;
    (void)stop;
    return PublishAnswer::Refused;
  }
};

}  // namespace engine
