/*
 * Asks the model for local candidate phrases for each core phrase and checks the answer against
 * the request. locale_candidates_request renders the prompt and a schema of 1 to 4 sets, each with
 * 2 or 3 bounded candidates. decode_candidates_wire reads the sets and lists problems: a core
 * phrase with no set, or a set whose candidates repeat. suggest_locale_candidates hands both to
 * run_task with the request's core phrases.
 */
#include "ai/tasks/localize_candidates.h"

#include <algorithm>

#include <fmt/format.h>

#include "ai/prompt/blocks.h"
#include "ai/schema/builders.h"
#include "ai/tasks/market_label.h"
#include "ai/tasks/phrase_idea.h"
#include "quor-core/text/phrase.h"

namespace ai::tasks {

namespace json = quor_core::json;

namespace {

// Candidate counts per set and the number of sets, enforced through the answer schema, not by the
// decoder.
constexpr std::uint64_t kMinCandidates = 2;
constexpr std::uint64_t kMaxCandidates = 3;
constexpr std::uint64_t kMaxCandidateSets = 4;

// The answer's top-level object, which holds only the sets.
struct CandidatesWire {
  std::vector<CandidateSet> sets;
};

// Reader for the "sets" array, each element read as a CandidateSet record.
std::expected<std::vector<CandidateSet>, json::JsonError> read_candidate_sets(
    json::Source& source) {
  return read_nested_records<CandidateSet>(source);
}

const json::RecordDescriptor& json_record(json::Tag<CandidatesWire>) {
  static constexpr json::Field kFields[] = {
      json::field<&CandidatesWire::sets, &read_candidate_sets>("sets"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct CandidatesWire", kFields};
  return kRecord;
}

// Two candidates repeat when their normal forms are equal. Sorting puts equal forms side by side,
// so adjacent_find detects any such pair.
bool candidates_repeat(const CandidateSet& set) {
  std::vector<std::string> seen = normalized_phrases(set.candidates);
  std::ranges::sort(seen);
  return std::ranges::adjacent_find(seen) != seen.end();
}

}  // namespace

// Field names here must match the keys in the set schema of locale_candidates_request.
const json::RecordDescriptor& json_record(json::Tag<CandidateSet>) {
  static constexpr json::Field kFields[] = {
      json::field<&CandidateSet::source>("source"),
      json::field<&CandidateSet::candidates>("candidates"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct CandidateSet", kFields};
  return kRecord;
}

TaskRequest locale_candidates_request(const prompt::PromptPack& pack,
                                      const prompt::PromptContext& context,
                                      const LocalizeCandidatesRequest& request) {
  std::string prompt = pack.render(
      "localize.candidates.prompt",
      {{"source_locale", request.source_locale},
       {"target_locale", request.target_locale},
       {"market", localize_market_label(pack, request.market)},
       {"phrases", prompt::data_block("core_phrases", prompt::bullet_list(request.core_phrases))},
       {"hint",
        std::string(pack.text(request.market.english ? "localize.candidates.hint.english"
                                                     : "localize.candidates.hint.local"))}});
  using namespace ai::schema;
  // Schema of one set: a free source string and 2 to 3 candidates, each at most kMaxPhraseChars
  // characters.
  const nlohmann::json set =
      object_schema({{"source", string_schema()},
                     {"candidates", array_schema(bounded_string_schema(kMaxPhraseChars),
                                                 kMinCandidates, kMaxCandidates)}});
  return {pack.system_prompt(context, "localize.candidates.role"), std::move(prompt),
          object_schema({{"sets", array_schema(set, 1, kMaxCandidateSets)}})};
}

// Core phrases are matched to sets by normal form, so the model may respell a source. Sets for
// phrases that were not asked for are not reported. Each problem names the phrase as given.
std::vector<std::string> candidate_set_problems(std::span<const std::string> core_phrases,
                                                std::span<const CandidateSet> sets) {
  std::vector<std::string> problems;
  for (const std::string& core : core_phrases) {
    const std::string wanted = quor_core::normalize_phrase(core);
    const bool answered = std::ranges::any_of(sets, [&wanted](const CandidateSet& set) {
      return quor_core::normalize_phrase(set.source) == wanted;
    });
    if (!answered) problems.push_back(fmt::format("no candidate set for core phrase \"{}\"", core));
  }
  for (const CandidateSet& set : sets) {
    if (candidates_repeat(set))
      problems.push_back(fmt::format("candidates for \"{}\" repeat each other", set.source));
  }
  return problems;
}

CheckedAnswer<std::vector<CandidateSet>> decode_candidates_wire(
    const nlohmann::json& answer, AiProviderId provider,
    std::span<const std::string> core_phrases) {
  // A decoding failure returns at once. Otherwise the sets are kept in answer order beside the
  // problems found in them.
  CandidatesWire wire = TRY(decode_answer<CandidatesWire>(answer, provider));
  std::vector<std::string> problems = candidate_set_problems(core_phrases, wire.sets);
  return TaskReading<std::vector<CandidateSet>>{std::move(wire.sets), std::move(problems)};
}

std::expected<std::vector<CandidateSet>, AiError> suggest_locale_candidates(
    const AiRunner& runner, const prompt::PromptContext& context,
    const LocalizeCandidatesRequest& request, const AiCallScope& scope) {
  return run_task(runner, scope, locale_candidates_request(*runner.pack, context, request),
                  [&request](const nlohmann::json& answer, AiProviderId provider) {
                    return decode_candidates_wire(answer, provider, request.core_phrases);
                  });
}

}  // namespace ai::tasks
