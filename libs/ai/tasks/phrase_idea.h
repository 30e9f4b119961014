#pragma once

// One search phrase an AI task proposes, with the model's reason for it.
#include <span>
#include <string>
#include <vector>

#include "quor-core/json/record.h"

namespace ai::tasks {

struct PhraseIdea {
  std::string phrase;  // at most 60 characters by the schema
  std::string reason;

  friend bool operator==(const PhraseIdea&, const PhraseIdea&) = default;
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<PhraseIdea>);

// Reads a list of ideas inside an answer (object or array form each).
std::expected<std::vector<PhraseIdea>, quor_core::json::JsonError> read_phrase_ideas(
    quor_core::json::Source& source);

// Every phrase in its normal form, in place; reasons stay.
void normalize_idea_phrases(std::vector<PhraseIdea>& ideas);

// The normal form of each phrase, in order.
std::vector<std::string> normalized_phrases(std::span<const std::string> phrases);

// The phrases of the ideas, in order.
std::vector<std::string> idea_phrases(std::span<const PhraseIdea> ideas);

// One problem per idea whose normal form is one of `normalized_known`:
// `format` with the phrase as the answer wrote it.
std::vector<std::string> known_phrase_problems(std::span<const PhraseIdea> ideas,
                                               std::span<const std::string> normalized_known,
                                               std::string_view format);

}  // namespace ai::tasks
