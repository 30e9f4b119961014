#pragma once

// The texts that carry a completion request to an agent program.
#include <optional>
#include <string>

#include "ai/completion.h"

namespace ai::cli {

// "<instructions>\n{system}\n</instructions>\n\n{prompt}": the request for
// agents that take a single message.
std::string instructions_message(const CompletionRequest& request);

// The request's schema without the keywords agents refuse, as compact JSON;
// none when the request has no schema.
std::optional<std::string> stripped_schema_text(const CompletionRequest& request);

}  // namespace ai::cli
