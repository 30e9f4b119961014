#pragma once

// The user's approval of what an agent asks (a publish, an update, sending
// feedback): the host asks, the engine bounds the wait by its publish
// confirmation time-out, counted on the engine's clock.
#include <expected>
#include <functional>
#include <stop_token>
#include <string_view>

#include "engine/base/api_error.h"
#include "engine/core/host.h"
#include "engine/core/publish_summary.h"

namespace engine {

class Engine;

// The texts of the two ways a question ends without a yes.
struct RefusalTexts {
  std::string_view refused;    // the user said no
  std::string_view timed_out;  // no answer in time
};

// Asks through `ask` and waits at most the configured time-out on the
// engine's clock (a test's manual clock sits it out at once): `ask` gets
// a token that fires when the time is up or the caller goes away, and the
// host then withdraws its question. The host's own answer decides: yes is
// approval; a refusal is not_approved with `texts.refused`, no answer in
// time not_approved with `texts.timed_out`; a caller that went away is
// cancelled "stopped".
std::expected<void, ApiError> await_user_approval(
    const Engine& engine, const std::function<PublishAnswer(std::stop_token)>& ask,
    RefusalTexts texts, std::stop_token stop);

// An agent's publish: refused is "the user did not approve this publish in
// the app", timed out "publish confirmation timed out in the app; nothing
// was published".
std::expected<void, ApiError> await_publish_approval(const Engine& engine,
                                                     const PublishSummary& summary,
                                                     std::stop_token stop);

// Another request of an agent (HostServices::confirm_agent_request).
std::expected<void, ApiError> await_agent_request_approval(const Engine& engine,
                                                           const AgentRequestQuestion& question,
                                                           RefusalTexts texts,
                                                           std::stop_token stop);

}  // namespace engine
