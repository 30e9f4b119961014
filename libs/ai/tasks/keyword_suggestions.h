#pragma once

// Keyword suggestion: phrases a listing already covers and new phrases the
// app should track in one market.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ai/prompt/context.h"
#include "ai/prompt/inputs.h"
#include "ai/prompt/pack.h"
#include "ai/tasks/answer_reading.h"
#include "ai/tasks/phrase_idea.h"
#include "ai/tasks/task_request.h"

namespace ai::tasks {

struct KeywordSuggestions {
  std::vector<PhraseIdea> from_listing;  // at most 20
  std::vector<PhraseIdea> ideas;         // 1 to the ideas asked for
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<KeywordSuggestions>);

struct KeywordSuggestionInput {
  prompt::ListingFieldTexts listing;
  prompt::MarketContext market;
  std::vector<std::string> tracked_keywords;  // as the user sees them
  std::optional<std::string> description;     // the listing's long description
  std::uint64_t count = 0;                    // new ideas wanted
};

// The ideas asked for: the count held to 5..40.
std::uint64_t keyword_ideas_wanted(std::uint64_t count);

TaskRequest keyword_suggestions_request(const prompt::PromptPack& pack,
                                        const prompt::PromptContext& context,
                                        const KeywordSuggestionInput& input);

// The suggestions with every phrase in normal form.
std::expected<KeywordSuggestions, AiError> suggest_listing_keywords(
    const AiRunner& runner, const AiCallScope& scope, const prompt::PromptContext& context,
    const KeywordSuggestionInput& input);

// Repeated or empty phrases across both lists, and ideas already tracked.
CheckedAnswer<KeywordSuggestions> decode_keyword_suggestions(
    const nlohmann::json& answer, AiProviderId provider,
    std::span<const std::string> normalized_tracked);

}  // namespace ai::tasks
