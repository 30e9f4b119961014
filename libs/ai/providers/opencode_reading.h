#pragma once

// What OpenCode is told and what it prints back: the argument list of one
// "run", its credential list, its model list and the stream of JSON events
// that carries an answer.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/completion.h"
#include "ai/error.h"
#include "ai/process_runner.h"
#include "ai/records.h"

namespace ai::providers {

// The agent's configuration for our runs: every permission denied and
// every tool off.
inline constexpr std::string_view kOpenCodeConfig =
    R"({"permission":{"edit":"deny","bash":"deny","webfetch":"deny","external_directory":"deny",)"
    R"("doom_loop":"deny"},"tools":{"bash":false,"edit":false,"write":false,"patch":false,)"
    R"("webfetch":false,"read":false,"glob":false,"grep":false,"list":false,"task":false,)"
    R"("todowrite":false}})";

// The value of "--model": the model, with "#" and the effort appended when
// there is an effort and the model names none yet. None without a model.
std::optional<std::string> opencode_model_spec(const std::optional<std::string>& model,
                                               const std::optional<std::string>& effort);

// "run --format json [--standalone] [--model spec]". The message goes to
// standard input, which the agent appends to its (here empty) message: as
// an argument any user of the computer could read it, and the system caps
// one argument at 128 KiB.
std::vector<std::string> opencode_arguments(bool standalone,
                                            const std::optional<std::string>& spec);

// The output of "auth list": signed in when a line names a credential.
SignInStatus read_opencode_credentials(const RunOutput& output);

// The model lines ("vendor/model") of "models", in the order printed.
std::vector<ModelInfo> read_opencode_models(std::string_view stdout_text);

// The answer pieces of the event stream joined; the first error event ends
// the reading with its sorted message. Output without any JSON line is the
// answer as it came.
std::expected<Completion, AiError> read_opencode_events(RunOutput output);

}  // namespace ai::providers
