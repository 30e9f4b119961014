#pragma once

// One structured completion: ask the provider, take the JSON object from
// the answer and validate it against the request's schema; when that fails,
// send exactly one repair request that lists the problems and quotes the
// previous answer. Holds no pool slot of its own; AI tasks hold one around
// it.
#include <expected>
#include <stop_token>

#include <nlohmann/json_fwd.hpp>

#include "ai/completion.h"
#include "ai/error.h"
#include "ai/provider.h"

namespace ai::structured {

// Every error names the provider's id (for a chain, its first provider),
// kind and detail as the failing call gave them. A repaired answer that
// still fails ends with the new problems joined by "; ": EmptyAnswer when
// it was blank text without a structured object, InvalidOutput otherwise.
std::expected<nlohmann::json, AiError> complete_structured(const AiProvider& provider,
                                                           const CompletionRequest& request,
                                                           std::stop_token token);

}  // namespace ai::structured
