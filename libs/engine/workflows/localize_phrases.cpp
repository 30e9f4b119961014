/*
 * Asks the AI, in one request, for search phrases of keyword labels in the given markets, then
 * turns the result into Translations. A failed call yields no phrases and its error; a partial
 * answer keeps its phrases and records the unanswered pairs as the failure.
 */
#include "engine/workflows/localize_phrases.h"

#include "ai/call_scope.h"
#include "engine/ai/prompt_context.h"
#include "quor-core/text/ascii.h"

namespace engine::workflows {

Translations localize_phrases(const ai::AiRunner& runner, std::stop_token stop,
                              const storage::repos::Project& project,
                              std::span<const quor_core::MarketInfo* const> markets,
                              std::span<const std::string> labels) {
  // A partial answer keeps the phrases it has: they are good whatever
  // became of the others.
  ai::tasks::LocalizeKeywordsRequest request{
      .keywords = {labels.begin(), labels.end()}, .markets = {}, .partial_after_repair = true};
  for (const quor_core::MarketInfo* market : markets) {
    request.markets.push_back(ai::prompt::MarketContext::from_market(*market));
  }
  auto results = ai::tasks::localize_keywords_task(runner, prompt_context_for_project(project),
                                                   request, ai::AiCallScope(std::move(stop)));
  // The whole call failed, so there is nothing usable and phrases stay empty.
  if (!results) return {.phrases = {}, .failure = ApiError::from_ai(results.error())};
  Translations translations;
  // The unanswered pairs are checked against the request as sent, before the countries are
  // lower-cased.
  if (auto unanswered = ai::tasks::unanswered_pairs_error(request, *results, runner.provider->id()))
    translations.failure = ApiError::from_ai(*unanswered);
  for (ai::tasks::LocalizedKeyword& result : *results) {
    // Countries are lower-cased so they compare with lower-case market codes; for example "DE"
    // becomes "de".
    result.country = quor_core::ascii_lower(result.country);
  }
  translations.phrases = std::move(*results);
  return translations;
}

}  // namespace engine::workflows
