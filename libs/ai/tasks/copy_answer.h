#pragma once

// The copy task's answer: the long copy of a listing written around target
// phrases, and the inputs the copy prompt is given.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ai/prompt/inputs.h"
#include "ai/tasks/answer_reading.h"

namespace ai::tasks {

// A field the answer leaves out is "".
struct CopyDraft {
  std::string description;
  std::string promotional_text;  // App Store only
  std::string rationale;
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<CopyDraft>);

// Which fields the copy request asks the model to write.
struct CopyWants {
  bool description = false;
  bool promotional_text = false;
};

// Further problems the copy workflow finds in a draft.
using CopyCheck = std::function<std::vector<std::string>(const CopyDraft&)>;

// Blank wanted fields, then the extra check's problems; the draft as written.
CheckedAnswer<CopyDraft> decode_copy_draft(const nlohmann::json& answer, AiProviderId provider,
                                           CopyWants wants, const CopyCheck& extra_check);

// One metric per target phrase, in their order: the first measured phrase
// equal to it ignoring ASCII case (with the measured spelling), or the
// phrase alone.
std::vector<prompt::PhraseMetric> attach_phrase_metrics(
    std::span<const std::string> targets, std::span<const prompt::PhraseMetric> measured);

// Copies of the first n texts.
std::vector<std::string> clone_first_strings(std::span<const std::string> texts, std::size_t n);

}  // namespace ai::tasks
