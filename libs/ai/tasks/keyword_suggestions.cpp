/*
 * Builds and runs the listing keyword suggestion task. keyword_suggestions_request renders the
 * market, the listing fields, an optional long description and the tracked keywords into the
 * prompt, with a schema capped at the ideas wanted. suggest_listing_keywords normalizes the
 * tracked keywords once and lets decode_keyword_suggestions report repeated or empty phrases
 * across both lists and ideas already tracked. After a successful answer, it normalizes the
 * phrases of both lists.
 */
#include "ai/tasks/keyword_suggestions.h"

#include <algorithm>

#include "ai/prompt/blocks.h"
#include "ai/tasks/answer_schemas.h"
#include "ai/text_cut.h"
#include "quor-core/text/utf8.h"

namespace ai::tasks {

namespace json = quor_core::json;

namespace {

// The requested count is clamped into 5..40, so 0 asks for 5 and 100 asks for 40.
constexpr std::uint64_t kMinKeywordIdeas = 5;
constexpr std::uint64_t kMaxKeywordIdeas = 40;
// The description is cut to its first 4000 characters, so the prompt does not grow with the
// listing's description.
constexpr std::size_t kDescriptionMaxChars = 4000;

std::string keyword_description_section(const prompt::PromptPack& pack,
                                        const std::optional<std::string>& description) {
  // No description gives an empty slot; a description that is present but blank still renders the
  // section, with an empty data block.
  if (!description) return {};
  // Cutting happens before trimming, so leading white space counts toward the 4000 characters.
  const std::string_view cut =
      quor_core::utf8::trim_white_space(first_chars(*description, kDescriptionMaxChars));
  return pack.render("keywords.listing.description",
                     {{"description", prompt::data_block("description", cut)}});
}

}  // namespace

const json::RecordDescriptor& json_record(json::Tag<KeywordSuggestions>) {
  static constexpr json::Field kFields[] = {
      json::field<&KeywordSuggestions::from_listing, &read_phrase_ideas>("from_listing"),
      json::field<&KeywordSuggestions::ideas, &read_phrase_ideas>("ideas"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct KeywordSuggestions", kFields};
  return kRecord;
}

std::uint64_t keyword_ideas_wanted(std::uint64_t count) {
  return std::clamp(count, kMinKeywordIdeas, kMaxKeywordIdeas);
}

TaskRequest keyword_suggestions_request(const prompt::PromptPack& pack,
                                        const prompt::PromptContext& context,
                                        const KeywordSuggestionInput& input) {
  // The same clamped count feeds both the prompt's max_ideas and the schema.
  const std::uint64_t max_ideas = keyword_ideas_wanted(input.count);
  std::string prompt = pack.render(
      "keywords.listing.prompt",
      {{"market", prompt::render_market_context(pack, input.market)},
       {"listing",
        prompt::data_block("listing", prompt::format_listing_fields(input.listing, context.store))},
       {"description", keyword_description_section(pack, input.description)},
       {"existing",
        prompt::data_block("tracked_keywords", prompt::bullet_list(input.tracked_keywords))},
       {"max_ideas", std::to_string(max_ideas)}});
  return {pack.system_prompt(context, "keywords.listing.role"), std::move(prompt),
          keyword_suggestions_schema(max_ideas)};
}

std::expected<KeywordSuggestions, AiError> suggest_listing_keywords(
    const AiRunner& runner, const AiCallScope& scope, const prompt::PromptContext& context,
    const KeywordSuggestionInput& input) {
  // Tracked keywords are normalized once, outside the reader, and the lambda holds them by
  // reference for each answer run_task passes it.
  const std::vector<std::string> tracked = normalized_phrases(input.tracked_keywords);
  auto result = run_task(runner, scope, keyword_suggestions_request(*runner.pack, context, input),
                         [&tracked](const nlohmann::json& answer, AiProviderId provider) {
                           return decode_keyword_suggestions(answer, provider, tracked);
                         });
  // The decoder's checks have already run on the answer; normalizing applies only to an accepted
  // result, on the returned copy.
  if (result) {
    normalize_idea_phrases(result->from_listing);
    normalize_idea_phrases(result->ideas);
  }
  return result;
}

CheckedAnswer<KeywordSuggestions> decode_keyword_suggestions(
    const nlohmann::json& answer, AiProviderId provider,
    std::span<const std::string> normalized_tracked) {
  KeywordSuggestions record = TRY(decode_answer<KeywordSuggestions>(answer, provider));
  // Phrases from both lists are pooled, so a phrase in from_listing that appears again in ideas
  // counts as a repeat.
  std::vector<std::string> phrases = idea_phrases(record.from_listing);
  std::ranges::move(idea_phrases(record.ideas), std::back_inserter(phrases));
  std::vector<std::string> problems = prompt::check_phrase_list(phrases);
  // Only ideas are compared with the tracked keywords; from_listing phrases may already be tracked
  // without being reported.
  std::ranges::move(
      known_phrase_problems(record.ideas, normalized_tracked, "ideas: \"{}\" is already tracked"),
      std::back_inserter(problems));
  return TaskReading<KeywordSuggestions>{std::move(record), std::move(problems)};
}

}  // namespace ai::tasks
