#pragma once

// Finds the JSON object in an agent's free-text answer: the bare object,
// one inside a fenced code block, or one inside prose.
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace ai::structured {

// The answer object of a trimmed, non-empty answer text, tried in order:
// the whole text when it is an object; the insides of ``` fences (the
// language tag line dropped), the first that is an object; the spans from
// each "{" to its matching "}" (braces inside strings ignored), in order of
// their start, the first that parses. None when nothing parses.
std::optional<nlohmann::json> find_answer_object(std::string_view text);

}  // namespace ai::structured
