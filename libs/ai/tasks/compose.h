#pragma once

// Optimizer compose: complete alternative listings around the measured
// phrases, one of them recommended.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ai/prompt/context.h"
#include "ai/prompt/inputs.h"
#include "ai/prompt/pack.h"
#include "ai/tasks/answer_reading.h"
#include "ai/tasks/listing_draft.h"
#include "ai/tasks/task_request.h"

namespace ai::tasks {

struct ListingOption {
  ListingDraft draft;
  std::vector<std::string> target_phrases;  // 1 to 20, each at most 60 characters
  std::string summary;
};

struct ComposeResult {
  std::vector<ListingOption> options;
  std::uint64_t recommended = 0;  // index into options
  std::string rationale;
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ListingOption>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ComposeResult>);

struct ComposeInput {
  std::string locale;
  std::string country;
  prompt::ListingFieldTexts listing;
  std::vector<prompt::PhraseMetric> metrics;
  std::vector<std::string> brand;  // terms every title must keep
  std::uint64_t count = 0;         // options wanted
};

// The options asked for: 0 means 3, at most 5.
std::uint64_t compose_options_wanted(std::uint64_t count);

TaskRequest compose_request(const prompt::PromptPack& pack, const prompt::PromptContext& context,
                            const ComposeInput& input);

// The options as the answer gives them, checked with `check`.
std::expected<ComposeResult, AiError> compose_options(const AiRunner& runner,
                                                      const AiCallScope& scope,
                                                      const prompt::PromptContext& context,
                                                      const ComposeInput& input,
                                                      const DraftCheck& check);

// The option count, the recommended index, each option's draft problems and
// brand terms, then options identical to an earlier one.
CheckedAnswer<ComposeResult> decode_compose_result(const nlohmann::json& answer,
                                                   AiProviderId provider, quor_core::Store store,
                                                   std::uint64_t wanted,
                                                   std::span<const std::string> brand,
                                                   const DraftCheck& check);

// The brand terms joined by ", ", or "(none)".
std::string brand_line(std::span<const std::string> brand);

}  // namespace ai::tasks
