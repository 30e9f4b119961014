/*
 * Builds the AI's suggestion request from the main market's listing, that market's data and every
 * label the project tracks. It then turns the answer into keyword rows with source ai. Ideas go in
 * under section idea; the phrases the AI found in the listing go in under section listing only
 * when the request asks for them. insert_keywords does the writing and returns the new ids.
 */
#include "engine/workflows/suggest_keywords.h"

#include <fmt/format.h>

#include "ai/call_scope.h"
#include "ai/tasks/keyword_suggestions.h"
#include "engine/ai/prompt_context.h"
#include "engine/base/args.h"
#include "engine/core/db_reads.h"
#include "engine/workflows/keywords.h"
#include "quor-core/markets.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;

// The listing's long description, led by the user's focus when one is
// given; none when both are missing.
std::optional<std::string> suggestion_description(const std::optional<std::string>& hint,
                                                  const std::optional<std::string>& description) {
  // With a hint there is always a text, even without a description: hint "games" and no
  // description give "Focus on: games" followed by two line breaks and nothing after them.
  if (hint) return fmt::format("Focus on: {}\n\n{}", *hint, description.value_or(""));
  // Without a hint, an empty description counts as none.
  if (description && !description->empty()) return description;
  return std::nullopt;
}

std::vector<NewKeyword> suggested_keywords(const ai::tasks::KeywordSuggestions& answer,
                                           bool include_listing) {
  std::vector<NewKeyword> keywords;
  const auto add = [&](const std::vector<ai::tasks::PhraseIdea>& ideas,
                       quor_core::KeywordSection section) {
    for (const auto& idea : ideas) {
      keywords.push_back({idea.phrase, section, repos::KeywordSource::Ai});
    }
  };
  // Listing phrases are added before ideas, so the returned ids follow that order.
  if (include_listing) add(answer.from_listing, quor_core::KeywordSection::Listing);
  add(answer.ideas, quor_core::KeywordSection::Idea);
  return keywords;
}

}  // namespace

std::expected<std::vector<std::int64_t>, ApiError> suggest_keywords(
    const Engine& engine, const ai::AiRunner& runner, std::stop_token stop,
    const repos::Project& project, const SuggestionRequest& request) {
  const quor_core::Listing listing =
      TRY(load_market_listing(engine, project.id, project.store, project.main_country));
  // An unknown store and country pair fails here, after the listing read but before the AI is
  // asked.
  const quor_core::MarketInfo* market = TRY(parse_market_arg(project.store, project.main_country));
  ai::tasks::KeywordSuggestionInput input{
      .listing = ai::prompt::ListingFieldTexts::from_listing(listing),
      .market = ai::prompt::MarketContext::from_market(*market),
      .tracked_keywords = {},
      .description = suggestion_description(request.hint, listing.description),
      .count = request.count};
  // Hidden keywords count too: the AI should not bring them back.
  const std::vector<repos::Keyword> tracked = TRY(list_project_keywords(engine, project.id));
  for (const repos::Keyword& keyword : tracked) {
    input.tracked_keywords.push_back(keyword.label);
  }

  auto answer = ai::tasks::suggest_listing_keywords(runner, ai::AiCallScope(std::move(stop)),
                                                    prompt_context_for_project(project), input);
  // Any AI failure returns before insert_keywords, so nothing is written.
  if (!answer) return std::unexpected(ApiError::from_ai(answer.error()));
  return insert_keywords(engine, project.id, suggested_keywords(*answer, request.include_listing));
}

}  // namespace engine::workflows
