#pragma once

// The localised listing writer: the short texts of a target locale written
// around the local phrase chosen for each core phrase.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ai/prompt/context.h"
#include "ai/prompt/inputs.h"
#include "ai/prompt/pack.h"
#include "ai/tasks/answer_reading.h"
#include "ai/tasks/listing_draft.h"
#include "ai/tasks/task_request.h"

namespace ai::tasks {

struct LocaleListing {
  ListingDraft draft;
  std::string notes;  // the model's notes beside the draft, may be empty
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<LocaleListing>);

struct LocalizeWriteRequest {
  std::string source_locale;
  std::string target_locale;
  prompt::MarketContext market;  // country and language of the target locale
  prompt::ListingFieldTexts main;
  std::vector<std::pair<std::string, std::string>> winners;  // (core phrase, local phrase)
  std::vector<std::string> brand;
};

TaskRequest localize_write_request(const prompt::PromptPack& pack,
                                   const prompt::PromptContext& context,
                                   const LocalizeWriteRequest& request);

CheckedAnswer<LocaleListing> decode_locale_listing(const nlohmann::json& answer,
                                                   AiProviderId provider, quor_core::Store store,
                                                   const DraftCheck& check);

// The accepted listing, texts as written.
std::expected<LocaleListing, AiError> localize_write_task(const AiRunner& runner,
                                                          const prompt::PromptContext& context,
                                                          const LocalizeWriteRequest& request,
                                                          const AiCallScope& scope,
                                                          const DraftCheck& check);

}  // namespace ai::tasks
