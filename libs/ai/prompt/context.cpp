/*
 * Builds a per-run copy of the prompt context, leaving the stored one untouched.
 */
#include "ai/prompt/context.h"

#include "quor-core/text/utf8.h"

namespace ai::prompt {

PromptContext PromptContext::with_directions(const std::optional<std::string>& directions) const {
  PromptContext context = *this;
  if (!directions) return context;
  std::string_view trimmed = quor_core::utf8::trim_white_space(*directions);
  if (trimmed.empty()) return context;
  std::string brief = context.brief.value_or("");
  // A missing brief starts from "", so the result then begins with the two line breaks.
  brief.append("\n\nDirections for this listing: ").append(trimmed);
  context.brief = std::move(brief);
  return context;
}

}  // namespace ai::prompt
