#pragma once

// Fast localisation candidates: two or three phrases people in the target
// market would type for each core phrase of a listing.
#include <span>
#include <string>
#include <vector>

#include "ai/prompt/context.h"
#include "ai/prompt/inputs.h"
#include "ai/prompt/pack.h"
#include "ai/tasks/answer_reading.h"
#include "ai/tasks/task_request.h"

namespace ai::tasks {

struct CandidateSet {
  std::string source;                   // the core phrase, as the model wrote it
  std::vector<std::string> candidates;  // 2 to 3, each at most 60 characters

  friend bool operator==(const CandidateSet&, const CandidateSet&) = default;
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<CandidateSet>);

struct LocalizeCandidatesRequest {
  std::vector<std::string> core_phrases;  // 1 to 4
  std::string source_locale;
  std::string target_locale;
  prompt::MarketContext market;  // english: an English target locale
};

TaskRequest locale_candidates_request(const prompt::PromptPack& pack,
                                      const prompt::PromptContext& context,
                                      const LocalizeCandidatesRequest& request);

// Core phrases without a set first, then sets whose candidates repeat.
std::vector<std::string> candidate_set_problems(std::span<const std::string> core_phrases,
                                                std::span<const CandidateSet> sets);

CheckedAnswer<std::vector<CandidateSet>> decode_candidates_wire(
    const nlohmann::json& answer, AiProviderId provider, std::span<const std::string> core_phrases);

// The sets as the answer gives them, in its order.
std::expected<std::vector<CandidateSet>, AiError> suggest_locale_candidates(
    const AiRunner& runner, const prompt::PromptContext& context,
    const LocalizeCandidatesRequest& request, const AiCallScope& scope);

}  // namespace ai::tasks
