#include "engine/workflows/localize_phrases.h"

#include "ai/call_scope.h"
#include "engine/ai/ai_runner.h"
#include "engine/ai/prompt_context.h"
#include "quor-core/text/ascii.h"

namespace engine::workflows {

std::expected<std::vector<ai::tasks::LocalizedKeyword>, ApiError> localize_phrases(
    const Engine& engine, std::stop_token stop, const storage::repos::Project& project,
    std::span<const quor_core::MarketInfo* const> markets, std::span<const std::string> labels) {
  // A runner builds exactly when AI is configured, so one attempt answers
  // both questions; a provider not set up is no error here.
  auto runner = build_ai_runner(engine, *engine.asset_bundle(), std::nullopt);
  if (!runner) return {};
  ai::tasks::LocalizeKeywordsRequest request{.keywords = {labels.begin(), labels.end()},
                                             .markets = {}};
  for (const quor_core::MarketInfo* market : markets) {
    request.markets.push_back(ai::prompt::MarketContext::from_market(*market));
  }
  auto results = ai::tasks::localize_keywords_task(*runner, prompt_context_for_project(project),
                                                   request, ai::AiCallScope(std::move(stop)));
  if (!results) return std::unexpected(ApiError::from_ai(results.error()));
  for (ai::tasks::LocalizedKeyword& result : *results) {
    result.country = quor_core::ascii_lower(result.country);
  }
  return std::move(*results);
}

}  // namespace engine::workflows
