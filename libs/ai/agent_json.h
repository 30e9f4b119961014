#pragma once

// JSON that an agent or a model server prints (envelopes, event lines,
// replies, answer objects), read through the strict reader with a bound on
// its nesting. Nothing deeper is ever built, so the walkers, copies and
// writers of these values never recurse past the bound, and a reply nested
// thousands of levels deep costs no more than its first levels.
#include <cstddef>
#include <expected>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/error.h"

namespace ai {

// Far deeper than any answer schema or agent envelope nests.
inline constexpr std::size_t kMaxAnswerNesting = 64;

// One JSON value, white space around it allowed; the reader's error with
// its position otherwise.
std::expected<nlohmann::json, quor_core::json::JsonError> read_agent_json(std::string_view text);

// Whether the value was refused for nesting deeper than kMaxAnswerNesting.
bool nests_too_deep(const quor_core::json::JsonError& error);

}  // namespace ai
