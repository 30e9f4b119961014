#pragma once

// What Claude Code prints back: its sign-in status document and the JSON
// envelope around an answer.
#include <expected>
#include <string_view>

#include "ai/completion.h"
#include "ai/error.h"
#include "ai/process_runner.h"
#include "ai/records.h"

namespace ai::providers {

// The standard output of "auth status --json". A version that prints no
// JSON object counts as signed in, so it can still be used.
SignInStatus read_claude_status(std::string_view stdout_text);

// The answer of a run with "--output-format json": the envelope's result
// and structured_output, or the run's failure sorted into an error.
std::expected<Completion, AiError> read_claude_envelope(RunOutput output);

}  // namespace ai::providers
