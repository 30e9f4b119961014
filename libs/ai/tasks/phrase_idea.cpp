#include "ai/tasks/phrase_idea.h"

#include <algorithm>

#include <fmt/format.h>

#include "ai/tasks/answer_reading.h"
#include "quor-core/text/phrase.h"

namespace ai::tasks {

namespace json = quor_core::json;

const json::RecordDescriptor& json_record(json::Tag<PhraseIdea>) {
  static constexpr json::Field kFields[] = {
      json::field<&PhraseIdea::phrase>("phrase"),
      json::field<&PhraseIdea::reason>("reason"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct PhraseIdea", kFields};
  return kRecord;
}

std::expected<std::vector<PhraseIdea>, json::JsonError> read_phrase_ideas(json::Source& source) {
  return read_nested_records<PhraseIdea>(source);
}

void normalize_idea_phrases(std::vector<PhraseIdea>& ideas) {
  for (PhraseIdea& idea : ideas) idea.phrase = quor_core::normalize_phrase(idea.phrase);
}

std::vector<std::string> normalized_phrases(std::span<const std::string> phrases) {
  std::vector<std::string> normalized;
  normalized.reserve(phrases.size());
  for (const std::string& phrase : phrases)
    normalized.push_back(quor_core::normalize_phrase(phrase));
  return normalized;
}

std::vector<std::string> idea_phrases(std::span<const PhraseIdea> ideas) {
  std::vector<std::string> phrases;
  phrases.reserve(ideas.size());
  for (const PhraseIdea& idea : ideas) phrases.push_back(idea.phrase);
  return phrases;
}

std::vector<std::string> known_phrase_problems(std::span<const PhraseIdea> ideas,
                                               std::span<const std::string> normalized_known,
                                               std::string_view format) {
  std::vector<std::string> problems;
  for (const PhraseIdea& idea : ideas) {
    if (std::ranges::find(normalized_known, quor_core::normalize_phrase(idea.phrase)) !=
        normalized_known.end())
      problems.push_back(fmt::format(fmt::runtime(format), idea.phrase));
  }
  return problems;
}

}  // namespace ai::tasks
