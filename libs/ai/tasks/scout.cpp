#include "ai/tasks/scout.h"

#include <algorithm>

#include "ai/prompt/blocks.h"
#include "ai/tasks/answer_schemas.h"
#include "quor-core/text/ascii.h"

namespace ai::tasks {

namespace json = quor_core::json;

namespace {

constexpr std::uint64_t kMaxScoutPhrases = 15;

}  // namespace

const json::RecordDescriptor& json_record(json::Tag<ScoutWire>) {
  static constexpr json::Field kFields[] = {
      json::field<&ScoutWire::phrases, &read_phrase_ideas>("phrases"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct ScoutWire", kFields};
  return kRecord;
}

std::uint64_t scout_phrases_wanted(std::uint64_t count) {
  return std::clamp<std::uint64_t>(count, 1, kMaxScoutPhrases);
}

TaskRequest scout_request(const prompt::PromptPack& pack, const prompt::PromptContext& context,
                          const ScoutInput& input) {
  const std::uint64_t wanted = scout_phrases_wanted(input.count);
  std::string prompt = pack.render(
      "optimizer.scout.prompt",
      {{"locale", input.locale},
       {"country", quor_core::ascii_upper(input.country)},
       {"listing", prompt::data_block("current_listing",
                                      prompt::format_listing_fields(input.listing, context.store))},
       {"measured",
        prompt::data_block("measured_phrases", prompt::format_keyword_lines(input.measured))},
       {"max", std::to_string(wanted)}});
  return {pack.system_prompt(context, "optimizer.scout.role"), std::move(prompt),
          scout_schema(wanted)};
}

std::expected<ScoutWire, AiError> scout_phrases(const AiRunner& runner, const AiCallScope& scope,
                                                const prompt::PromptContext& context,
                                                const ScoutInput& input) {
  std::vector<std::string> measured;
  for (const prompt::PhraseMetric& metric : input.measured) measured.push_back(metric.phrase);
  measured = normalized_phrases(measured);
  auto result = run_task(runner, scope, scout_request(*runner.pack, context, input),
                         [&measured](const nlohmann::json& answer, AiProviderId provider) {
                           return decode_scout_wire(answer, provider, measured);
                         });
  if (result) normalize_idea_phrases(result->phrases);
  return result;
}

CheckedAnswer<ScoutWire> decode_scout_wire(const nlohmann::json& answer, AiProviderId provider,
                                           std::span<const std::string> normalized_measured) {
  ScoutWire record = TRY(decode_answer<ScoutWire>(answer, provider));
  std::vector<std::string> problems = prompt::check_phrase_list(idea_phrases(record.phrases));
  std::ranges::move(
      known_phrase_problems(record.phrases, normalized_measured, "\"{}\" was already measured"),
      std::back_inserter(problems));
  return TaskReading<ScoutWire>{std::move(record), std::move(problems)};
}

}  // namespace ai::tasks
