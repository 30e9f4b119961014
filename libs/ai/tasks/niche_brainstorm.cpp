/*
 * Asks the model for a niche title, a tagline and a list of phrases from an app idea.
 * niche_brainstorm_request picks the tagline field by store and caps the idea text.
 * decode_niche_brainstorm lints the phrases as written and rejects a blank title. brainstorm_niche
 * normalizes the phrases only after run_task has accepted an answer.
 */
#include "ai/tasks/niche_brainstorm.h"

#include "ai/prompt/blocks.h"
#include "ai/tasks/answer_schemas.h"
#include "ai/text_cut.h"
#include "quor-core/metrics/lint.h"
#include "quor-core/text/utf8.h"

namespace ai::tasks {

namespace json = quor_core::json;

namespace {

// The idea is cut to this many characters before it goes into the prompt.
constexpr std::size_t kIdeaMaxChars = 4000;

}  // namespace

const json::RecordDescriptor& json_record(json::Tag<NicheBrainstorm>) {
  static constexpr json::Field kFields[] = {
      json::field<&NicheBrainstorm::title>("title"),
      json::field<&NicheBrainstorm::tagline>("tagline"),
      json::field<&NicheBrainstorm::phrases, &read_phrase_ideas>("phrases"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct NicheBrainstorm", kFields};
  return kRecord;
}

TaskRequest niche_brainstorm_request(const prompt::PromptPack& pack,
                                     const prompt::PromptContext& context,
                                     const NicheBrainstormInput& input) {
  // Apple listings take the tagline as a subtitle; every other store takes it as a short
  // description. The chosen field's limit goes into the prompt as tag_max.
  const bool apple = context.store == quor_core::Store::Apple;
  const quor_core::ListingField tagline =
      apple ? quor_core::ListingField::Subtitle : quor_core::ListingField::ShortDescription;
  // The min and max values are fixed and rendered into the template as text.
  std::string prompt =
      pack.render("keywords.niche.prompt",
                  {{"market", prompt::render_market_context(pack, input.market)},
                   {"idea", prompt::data_block("app_idea", first_chars(input.idea, kIdeaMaxChars))},
                   {"tag_max", std::to_string(quor_core::field_limit(tagline))},
                   {"tag_label", apple ? "subtitle" : "short description"},
                   {"min", "15"},
                   {"max", "25"}});
  return {pack.system_prompt(context, "keywords.niche.role"), std::move(prompt),
          niche_brainstorm_schema(context.store)};
}

std::expected<NicheBrainstorm, AiError> brainstorm_niche(const AiRunner& runner,
                                                         const AiCallScope& scope,
                                                         const prompt::PromptContext& context,
                                                         const NicheBrainstormInput& input) {
  auto result = run_task(runner, scope, niche_brainstorm_request(*runner.pack, context, input),
                         &decode_niche_brainstorm);
  // Normalization happens after acceptance, so decoding checks the phrases as the model wrote
  // them. A failed run is returned unchanged.
  if (result) normalize_idea_phrases(result->phrases);
  return result;
}

CheckedAnswer<NicheBrainstorm> decode_niche_brainstorm(const nlohmann::json& answer,
                                                       AiProviderId provider) {
  NicheBrainstorm record = TRY(decode_answer<NicheBrainstorm>(answer, provider));
  // Phrase problems come first, then the title check; a title of only white space counts as empty.
  std::vector<std::string> problems = prompt::check_phrase_list(idea_phrases(record.phrases));
  if (quor_core::utf8::trim_white_space(record.title).empty())
    problems.emplace_back("title is empty");
  return TaskReading<NicheBrainstorm>{std::move(record), std::move(problems)};
}

}  // namespace ai::tasks
