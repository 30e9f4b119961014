#pragma once

// Optimizer scout: new phrases worth measuring for a listing, beside the
// phrases already measured.
#include <cstdint>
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

struct ScoutWire {
  std::vector<PhraseIdea> phrases;  // 1 to the phrase count
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ScoutWire>);

struct ScoutInput {
  std::string locale;
  std::string country;
  prompt::ListingFieldTexts listing;
  std::vector<prompt::PhraseMetric> measured;
  std::uint64_t count = 0;  // phrases wanted
};

// The phrases asked for: 0 means 1, at most 15.
std::uint64_t scout_phrases_wanted(std::uint64_t count);

TaskRequest scout_request(const prompt::PromptPack& pack, const prompt::PromptContext& context,
                          const ScoutInput& input);

// The new phrases in normal form.
std::expected<ScoutWire, AiError> scout_phrases(const AiRunner& runner, const AiCallScope& scope,
                                                const prompt::PromptContext& context,
                                                const ScoutInput& input);

// Repeated or empty phrases, then phrases already measured.
CheckedAnswer<ScoutWire> decode_scout_wire(const nlohmann::json& answer, AiProviderId provider,
                                           std::span<const std::string> normalized_measured);

}  // namespace ai::tasks
