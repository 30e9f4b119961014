#pragma once

// Sorts a failed agent run into an AiError. The agents report sign-in,
// limits and model trouble only as free text, so the kind comes from a
// fixed list of phrases tested against what the program printed.
#include <cstdint>
#include <optional>
#include <string_view>

#include "ai/error.h"
#include "ai/provider_id.h"

namespace ai {

// The report is standard error, a line break and standard output. Exit code
// 127 (the shells' "command not found") is NotInstalled; otherwise the first
// phrase group found in the lower-cased report decides (not installed, rate
// limited, update required, model unavailable, not signed in, timed out, in
// that order), and Failed when none is. The detail is the trimmed report,
// behind "exit code N: " when there is an exit code.
AiError classify_failure(AiProviderId provider, std::optional<std::int32_t> exit_code,
                         std::string_view stdout_text, std::string_view stderr_text);

}  // namespace ai
