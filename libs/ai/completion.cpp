/*
 * Builds a repair request: a copy of the original request whose prompt gains the listed problems
 * and the previous answer.
 */
#include "ai/completion.h"

namespace ai {

CompletionRequest CompletionRequest::with_repair(std::string_view previous_answer,
                                                 std::span<const std::string> problems) const {
  CompletionRequest repair = *this;
  repair.prompt += "\n\n---\nYour previous answer can't be used yet. Problems found:\n";
  // Each problem becomes a "- " line, with lines joined by line feeds: problems a and b give "-
  // a\n- b". An empty list leaves only the heading.
  for (std::size_t i = 0; i < problems.size(); ++i) {
    if (i > 0) repair.prompt += '\n';
    repair.prompt += "- ";
    repair.prompt += problems[i];
  }
  repair.prompt += "\n\nPrevious answer:\n<previous_answer>\n";
  repair.prompt += previous_answer;
  repair.prompt +=
      "\n</previous_answer>\n\nProduce a corrected answer to the original task. Fix every "
      "problem listed, keep everything that was already fine, and reply with only the JSON "
      "object.";
  return repair;
}

}  // namespace ai
