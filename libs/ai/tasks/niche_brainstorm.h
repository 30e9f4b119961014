#pragma once

// Niche brainstorm: a working title, a tagline and the search phrases of
// the niche for an app idea that has no listing yet.
#include <string>
#include <vector>

#include "ai/prompt/context.h"
#include "ai/prompt/inputs.h"
#include "ai/prompt/pack.h"
#include "ai/tasks/answer_reading.h"
#include "ai/tasks/phrase_idea.h"
#include "ai/tasks/task_request.h"

namespace ai::tasks {

struct NicheBrainstorm {
  std::string title;    // at most 30 characters
  std::string tagline;  // the subtitle on the App Store, the short description on Google Play
  std::vector<PhraseIdea> phrases;  // 15 to 25
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<NicheBrainstorm>);

struct NicheBrainstormInput {
  std::string idea;  // the user's description of the app idea
  prompt::MarketContext market;
};

TaskRequest niche_brainstorm_request(const prompt::PromptPack& pack,
                                     const prompt::PromptContext& context,
                                     const NicheBrainstormInput& input);

// The brainstorm with its phrases in normal form; title and tagline as
// written.
std::expected<NicheBrainstorm, AiError> brainstorm_niche(const AiRunner& runner,
                                                         const AiCallScope& scope,
                                                         const prompt::PromptContext& context,
                                                         const NicheBrainstormInput& input);

// Repeated or empty phrases, then a blank title.
CheckedAnswer<NicheBrainstorm> decode_niche_brainstorm(const nlohmann::json& answer,
                                                       AiProviderId provider);

}  // namespace ai::tasks
