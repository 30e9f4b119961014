#pragma once

// Turns one completion into the answer object, or into the problems that a
// repair request lists.
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ai/completion.h"

namespace ai::structured {

// At most this many schema violations become problems.
inline constexpr std::size_t kMaxProblems = 20;

// The answer object when it satisfies the schema; otherwise a non-empty
// list of problems: "the reply was empty", "the reply did not contain a JSON
// object", "internal schema error: …", or up to kMaxProblems violations as
// "at /json/pointer: message" (the message alone at the root). A structured
// object the back end gave is taken as the candidate over the text.
std::expected<nlohmann::json, std::vector<std::string>> parse_structured_answer(
    const Completion& completion, const nlohmann::json& schema);

// What a repair request quotes of a completion: its structured object as
// compact JSON, else its text as it came, at most 6000 characters.
std::string answer_text_for_repair(const Completion& completion);

// The same quote of an answer object that was accepted and then failed a
// task's own checks.
std::string answer_object_for_repair(const nlohmann::json& answer);

}  // namespace ai::structured
