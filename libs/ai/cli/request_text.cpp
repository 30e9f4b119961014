/*
 * Builds the texts that carry a request to an agent: one wrapped message, and the stripped schema
 * as compact JSON.
 */
#include "ai/cli/request_text.h"

#include <nlohmann/json.hpp>

#include "ai/schema/strip.h"

namespace ai::cli {

std::string instructions_message(const CompletionRequest& request) {
  return "<instructions>\n" + request.system + "\n</instructions>\n\n" + request.prompt;
}

std::optional<std::string> stripped_schema_text(const CompletionRequest& request) {
  if (!request.schema) return std::nullopt;
  // An indent of -1 gives a single line, and the replace handler turns invalid UTF-8 into U+FFFD
  // instead of throwing.
  return schema::strip_schema_keywords(*request.schema)
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace ai::cli
