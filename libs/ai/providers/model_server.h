#pragma once

// One HTTP request to a local model server, raced against the call's
// time-out and its stop token, so that a server that never answers or a
// stopped job ends the call with the same kinds of error as an agent
// process. Every status is a reply; what it means is the caller's.
#include <chrono>
#include <cstdint>
#include <expected>
#include <stop_token>
#include <string>

#include "ai/error.h"
#include "ai/provider_id.h"
#include "netkit/http_client.h"
#include "netkit/http_config.h"
#include "netkit/http_error.h"
#include "netkit/http_request.h"
#include "quor-core/clock.h"

namespace ai::providers {

struct ModelServerRequest {
  netkit::HttpRequest request;  // a malformed URL shows up when it is sent
  // For sending and reading the whole reply; clamped to about 30 years.
  std::chrono::nanoseconds timeout{};
  std::stop_token token;
  AiProviderId provider = AiProviderId::Ollama;  // named on every error
};

struct ModelServerReply {
  std::uint16_t status = 0;
  std::string body;  // invalid UTF-8 replaced by U+FFFD
};

// TimedOut "no answer within {}s" when the time-out passes first on
// `clock` (a test's manual clock passes it at once), Cancelled "cancelled"
// when the token stops first, map_transport_error otherwise.
std::expected<ModelServerReply, AiError> model_server_send(const netkit::HttpClient& client,
                                                           const quor_core::Clock& clock,
                                                           ModelServerRequest request);

// A client's own time-out is TimedOut; a refused connection is NotInstalled
// for Ollama (its server is not running); anything else is Failed.
AiError map_transport_error(AiProviderId provider, const netkit::HttpError& error);

// The client model-server providers share: connects within 10 seconds,
// names the program, never goes through a proxy (the server is on this
// computer) and refuses a reply body past `max_reply_bytes` (Failed
// "transport error: answer body larger than {} bytes"). Requests have no
// time limit of the client's own; each call brings its own.
netkit::HttpClient model_server_client(std::size_t max_reply_bytes = netkit::kMaxReplyBytes);

}  // namespace ai::providers
