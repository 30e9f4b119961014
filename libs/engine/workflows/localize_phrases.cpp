#include "engine/workflows/localize_phrases.h"

#include "ai/call_scope.h"
#include "engine/ai/prompt_context.h"
#include "quor-core/text/ascii.h"

namespace engine::workflows {

std::expected<std::vector<ai::tasks::LocalizedKeyword>, ApiError> localize_phrases(
    const ai::AiRunner& runner, std::stop_token stop, const storage::repos::Project& project,
    std::span<const quor_core::MarketInfo* const> markets, std::span<const std::string> labels) {
  ai::tasks::LocalizeKeywordsRequest request{.keywords = {labels.begin(), labels.end()},
                                             .markets = {}};
  for (const quor_core::MarketInfo* market : markets) {
    request.markets.push_back(ai::prompt::MarketContext::from_market(*market));
  }
  auto results = ai::tasks::localize_keywords_task(runner, prompt_context_for_project(project),
                                                   request, ai::AiCallScope(std::move(stop)));
  if (!results) return std::unexpected(ApiError::from_ai(results.error()));
  for (ai::tasks::LocalizedKeyword& result : *results) {
    result.country = quor_core::ascii_lower(result.country);
  }
  return std::move(*results);
}

}  // namespace engine::workflows
