/*
 * Runs one structured completion with at most one repair round. The provider answers, and
 * parse_structured_answer checks that answer against the request's schema. If the check fails, a
 * repair request that quotes the answer and lists its problems goes to the same provider and is
 * checked the same way. Provider errors are passed on with the provider's id attached. A second
 * failure becomes an AiError whose kind depends on whether the repaired answer was blank.
 */
#include "ai/structured/complete.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <nlohmann/json.hpp>

#include "ai/structured/parse.h"
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"

namespace ai::structured {
namespace {

// Blank means there is no structured object and the text is empty after trimming white space; only
// this case maps to EmptyAnswer.
bool is_blank(const Completion& completion) {
  return !completion.structured && quor_core::utf8::trim_white_space(completion.text).empty();
}

}  // namespace

std::expected<nlohmann::json, AiError> complete_structured(const AiProvider& provider,
                                                           const CompletionRequest& request,
                                                           std::stop_token token) {
  // The id is read once, so every error from either call names the same provider.
  const AiProviderId id = provider.id();
  // A request without a schema fails as a schema the validator refuses.
  const nlohmann::json no_schema;
  const nlohmann::json& schema = request.schema ? *request.schema : no_schema;

  auto first = provider.complete(request, token);
  if (!first) return std::unexpected(first.error().with_provider(id));
  auto answer = parse_structured_answer(*first, schema);
  if (answer) return std::move(*answer);

  quor_core::log::debug("ai::structured", "structured output invalid, asking for repair",
                        {{"provider", std::string(to_text(id))},
                         {"problems", fmt::format("{}", fmt::join(answer.error(), "; "))}});
  // The repair quotes the first answer, capped by answer_text_for_repair, and lists every problem
  // found in it; the schema stays the same for the second check.
  const CompletionRequest repair =
      request.with_repair(answer_text_for_repair(*first), answer.error());
  auto second = provider.complete(repair, token);
  if (!second) return std::unexpected(second.error().with_provider(id));
  auto repaired = parse_structured_answer(*second, schema);
  if (repaired) return std::move(*repaired);
  // The kind looks only at the second answer, so a blank first answer followed by bad JSON reports
  // InvalidOutput.
  const AiErrorKind kind =
      is_blank(*second) ? AiErrorKind::EmptyAnswer : AiErrorKind::InvalidOutput;
  return std::unexpected(AiError(fmt::format("{}", fmt::join(repaired.error(), "; ")), id, kind));
}

}  // namespace ai::structured
