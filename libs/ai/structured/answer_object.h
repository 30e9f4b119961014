#pragma once

// Finds the JSON object in an agent's free-text answer: the bare object,
// one inside a fenced code block, or one inside prose.
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace ai::structured {

// The answer object of a trimmed, non-empty answer text, tried in order:
// the whole text when it is an object; the insides of ``` fences (the
// language tag line dropped), the first that is an object; the spans from
// each "{" to its matching "}" (braces inside strings ignored), in order of
// their start, the first that reads. Values nest at most kMaxAnswerNesting
// deep: a whole text that reads as deeper is refused at once, a fence or
// span that does is passed over. Otherwise the problem a repair request
// lists: "the reply nests deeper than 64 levels" when some candidate did,
// else "the reply did not contain a JSON object".
std::expected<nlohmann::json, std::string> find_answer_object(std::string_view text);

}  // namespace ai::structured
