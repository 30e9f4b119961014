#pragma once

// The three actions that concern the program rather than the user's data,
// answered through the host services. None touches the database, installs
// generic words or announces a state change. An agent on the bridge may
// install an update (which restarts the program) or send feedback (the
// user's words, to the vendor) only once the user has said yes in the app;
// a refusal or a question left unanswered does nothing.
#include <expected>
#include <stop_token>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/core/feedback.h"
#include "engine/core/host.h"

namespace engine::workflows {

// "updates.check": asks the host, and on success broadcasts the status on
// "updates://changed" (a failure broadcasts nothing).
std::expected<void, ApiError> check_updates(const Engine& engine, std::stop_token stop);

// "updates.install": the host's answer, unchanged; for an agent, after the
// user's yes (not_approved "the user did not allow this update in the app;
// nothing was installed", or "… timed out in the app; nothing was
// installed").
std::expected<void, ApiError> install_update(const Engine& engine, bool from_agent,
                                             std::stop_token stop);

// "feedback.send": refuses a message that is blank after trimming ("write
// a message first") before the host is asked; the host gets the message
// exactly as typed; for an agent, after the user's yes (not_approved "the
// user did not allow sending this feedback in the app; nothing was sent",
// or "… timed out in the app; nothing was sent").
std::expected<void, ApiError> send_feedback(const Engine& engine, Feedback feedback,
                                            bool from_agent, std::stop_token stop);

// The questions put to the user for an agent's update and feedback.
AgentRequestQuestion update_question(const UpdateStatus& status);
AgentRequestQuestion feedback_question(const Feedback& feedback);

}  // namespace engine::workflows
