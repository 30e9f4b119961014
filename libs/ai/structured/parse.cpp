/*
 * Turns a completion into a schema-checked JSON object or a list of problem strings, and builds
 * the capped quote that a repair request shows the model. A structured object from the back end is
 * preferred; otherwise the trimmed text is searched with find_answer_object. The schema is
 * compiled on every call, so a schema the validator refuses shows up as a problem of its own.
 */
#include "ai/structured/parse.h"

#include <nlohmann/json.hpp>

#include "ai/schema/validator.h"
#include "ai/structured/answer_object.h"
#include "ai/text_cut.h"
#include "quor-core/text/utf8.h"

namespace ai::structured {
namespace {

// The cap counts characters as first_chars counts them, so a long answer is cut rather than quoted
// whole.
constexpr std::size_t kMaxRepairQuoteChars = 6000;

using Problems = std::vector<std::string>;

std::expected<nlohmann::json, Problems> candidate_of(const Completion& completion) {
  // A structured object wins even when text is present; nothing but the schema judges its content.
  if (completion.structured) return *completion.structured;
  const std::string_view text = quor_core::utf8::trim_white_space(completion.text);
  if (text.empty()) return std::unexpected(Problems{"the reply was empty"});
  auto object = find_answer_object(text);
  // The error message of find_answer_object becomes the single problem.
  if (!object) return std::unexpected(Problems{std::move(object.error())});
  return std::move(*object);
}

}  // namespace

std::expected<nlohmann::json, Problems> parse_structured_answer(const Completion& completion,
                                                                const nlohmann::json& schema) {
  auto candidate = candidate_of(completion);
  if (!candidate) return candidate;
  auto validator = schema::Validator::compile(schema);
  if (!validator) return std::unexpected(Problems{"internal schema error: " + validator.error()});
  Problems problems;
  // Only up to kMaxProblems violations are asked for, which keeps the repair request short.
  for (auto& violation : validator->validate(*candidate, kMaxProblems)) {
    // For example, path "/ideas/0" with message "too long" becomes "at /ideas/0: too long"; an
    // empty path is a violation at the root.
    problems.push_back(violation.path.empty() ? std::move(violation.message)
                                              : "at " + violation.path + ": " + violation.message);
  }
  if (!problems.empty()) return std::unexpected(std::move(problems));
  return candidate;
}

std::string answer_text_for_repair(const Completion& completion) {
  if (completion.structured) return answer_object_for_repair(*completion.structured);
  return std::string(first_chars(completion.text, kMaxRepairQuoteChars));
}

std::string answer_object_for_repair(const nlohmann::json& answer) {
  // Dumps compact JSON (indent -1) and replaces invalid UTF-8 instead of failing, so any object
  // can be quoted.
  const std::string text = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return std::string(first_chars(text, kMaxRepairQuoteChars));
}

}  // namespace ai::structured
