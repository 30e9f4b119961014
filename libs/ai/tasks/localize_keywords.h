#pragma once

// Keyword localisation: the phrase people in each market type for each
// tracked keyword. Markets that search in English take the keyword itself
// without asking the model.
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ai/prompt/context.h"
#include "ai/prompt/inputs.h"
#include "ai/prompt/pack.h"
#include "ai/tasks/answer_reading.h"
#include "ai/tasks/task_request.h"

namespace ai::tasks {

struct LocalizeKeywordsRequest {
  std::vector<std::string> keywords;
  std::vector<prompt::MarketContext> markets;
  // A pair the repaired answer still misses is left out of the results
  // instead of failing the task; the caller has its own fallback.
  bool partial_after_repair = false;
};

struct LocalizedKeyword {
  std::string keyword;  // as requested
  std::string country;  // as requested, not the model's spelling
  std::string phrase;   // normal form
  bool english = false;

  friend bool operator==(const LocalizedKeyword&, const LocalizedKeyword&) = default;
};

struct LocalizeWireItem {
  std::string keyword;
  std::string country;  // at most 2 characters by the schema
  std::string phrase;   // at most 60 characters by the schema
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<LocalizeWireItem>);

// (keyword, country)
using KeywordMarketPair = std::pair<std::string, std::string>;

// Every keyword with every market that does not search in English, keyword
// by keyword.
std::vector<KeywordMarketPair> expected_localized_pairs(const LocalizeKeywordsRequest& request);

TaskRequest localize_keywords_request(const prompt::PromptPack& pack,
                                      const prompt::PromptContext& context,
                                      const LocalizeKeywordsRequest& request);

// One problem per expected pair no item answers.
std::vector<std::string> missing_localized_pairs(std::span<const KeywordMarketPair> expected,
                                                 std::span<const LocalizeWireItem> items);

CheckedAnswer<std::vector<LocalizeWireItem>> decode_localize_wire(
    const nlohmann::json& answer, AiProviderId provider,
    std::span<const KeywordMarketPair> expected);

// The English markets' results first, then one result per expected pair
// (per answered pair when the request takes a partial answer).
std::expected<std::vector<LocalizedKeyword>, AiError> localize_keywords_task(
    const AiRunner& runner, const prompt::PromptContext& context,
    const LocalizeKeywordsRequest& request, const AiCallScope& scope);

// For the results of a request that took a partial answer: the error the
// task ends with when it needs every pair, naming the pairs left without a
// phrase by `provider`'s answer; none when every pair has its phrase.
std::optional<AiError> unanswered_pairs_error(const LocalizeKeywordsRequest& request,
                                              std::span<const LocalizedKeyword> results,
                                              AiProviderId provider);

}  // namespace ai::tasks
