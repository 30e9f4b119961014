/*
 * Reads agent output with the strict JSON reader, capped at kMaxAnswerNesting levels, and
 * recognises the refusal that this cap causes by its error text.
 */
#include "ai/agent_json.h"

#include <nlohmann/json.hpp>

#include "quor-core/json/record.h"
#include "quor-core/json/syntax_errors.h"

namespace ai {

std::expected<nlohmann::json, quor_core::json::JsonError> read_agent_json(std::string_view text) {
  return quor_core::json::read_text_within_nesting<nlohmann::json>(text, kMaxAnswerNesting);
}

bool nests_too_deep(const quor_core::json::JsonError& error) {
  // Any other error, at any depth, answers false.
  return error.text == quor_core::json::syntax::kRecursionLimit;
}

}  // namespace ai
