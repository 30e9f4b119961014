#pragma once

// What crosses the AiProvider interface for one call: the request a task
// makes and the answer a back end gives.
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace ai {

struct CompletionRequest {
  std::string system{};  // system prompt
  std::string prompt{};  // user prompt
  // The JSON schema of the answer object (see schema/builders.h). Shared,
  // since a repair request or a fallback provider reuses it unchanged.
  std::shared_ptr<const nlohmann::json> schema{};
  std::optional<std::string> model{};   // absent: the provider's configured default
  std::optional<std::string> effort{};  // absent: the provider's configured default
  // The longest this one call may take; 240 seconds is the AI tasks' default.
  std::chrono::nanoseconds timeout{std::chrono::seconds(240)};

  // The request that asks again after an unusable answer: the same system
  // text, schema, model, effort and time-out, and this prompt followed by
  // the problems and the previous answer.
  CompletionRequest with_repair(std::string_view previous_answer,
                                std::span<const std::string> problems) const;
};

struct Completion {
  std::string text{};  // the answer text as the back end produced it
  // An answer object the back end itself shaped by the schema, read with
  // read_agent_json (so nested at most kMaxAnswerNesting deep); null when
  // it gave none.
  std::shared_ptr<const nlohmann::json> structured{};
};

}  // namespace ai
