#include "ai/tasks/creative.h"

#include <nlohmann/json.hpp>

#include "ai/prompt/blocks.h"
#include "ai/schema/builders.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace ai::tasks {

namespace {

void trim_creative_text(std::string& text) {
  text = std::string(quor_core::utf8::trim_white_space(text));
}

std::string creative_directions_section(const prompt::PromptPack& pack,
                                        const std::optional<std::string>& directions) {
  if (!directions) return {};
  const std::string_view trimmed = quor_core::utf8::trim_white_space(*directions);
  if (trimmed.empty()) return {};
  return pack.render("creative.directions",
                     {{"directions", prompt::data_block("directions", trimmed)}});
}

}  // namespace

std::string render_creative_rules(const prompt::PromptPack& pack, quor_core::Store store,
                                  CreativeWants wants, const CreativeLimits& limits) {
  std::vector<std::string> parts;
  if (wants.captions != 0) {
    parts.push_back(pack.render(
        "creative.rule.captions",
        {{"count", std::to_string(wants.captions)}, {"limit", std::to_string(limits.caption)}}));
  }
  if (wants.event) {
    parts.push_back(pack.render(store == quor_core::Store::Apple ? "creative.rule.event.apple"
                                                                 : "creative.rule.event.google",
                                {{"name_limit", std::to_string(limits.event_name)},
                                 {"short_limit", std::to_string(limits.event_short)},
                                 {"long_limit", std::to_string(limits.event_long)}}));
  }
  std::string rules;
  for (const std::string& part : parts) {
    if (!rules.empty()) rules += '\n';
    rules += part;
  }
  return rules;
}

nlohmann::json creative_output_schema(CreativeWants wants, const CreativeLimits& limits) {
  using namespace ai::schema;
  const nlohmann::json captions =
      array_schema(bounded_string_schema(limits.caption), wants.captions, wants.captions);
  const nlohmann::json event =
      object_schema({{"name", bounded_string_schema(limits.event_name)},
                     {"short_description", bounded_string_schema(limits.event_short)},
                     {"long_description", bounded_string_schema(limits.event_long)}});
  const nlohmann::json rationale = string_schema();
  if (wants.captions != 0 && wants.event)
    return object_schema({{"captions", captions}, {"event", event}, {"rationale", rationale}});
  if (wants.captions != 0) return object_schema({{"captions", captions}, {"rationale", rationale}});
  if (wants.event) return object_schema({{"event", event}, {"rationale", rationale}});
  return object_schema({{"rationale", rationale}});
}

TaskRequest creative_request(const prompt::PromptPack& pack, const prompt::PromptContext& context,
                             const CreativeRequest& request, const CreativeLimits& limits) {
  std::string prompt = pack.render(
      "creative.prompt",
      {{"locale", request.locale},
       {"country", quor_core::ascii_upper(request.country)},
       {"listing", prompt::data_block("listing", request.listing)},
       {"targets", prompt::data_block("target_phrases", prompt::bullet_list(request.targets))},
       {"rules", render_creative_rules(pack, context.store, request.wants, limits)},
       {"directions", creative_directions_section(pack, request.directions)}});
  return {pack.system_prompt(context, "creative.role"), std::move(prompt),
          creative_output_schema(request.wants, limits)};
}

CreativeCopy trim_creative_answer(CreativeCopy answer, CreativeWants wants) {
  if (wants.captions == 0) answer.captions.clear();
  for (std::string& caption : answer.captions) trim_creative_text(caption);
  if (wants.event) {
    trim_creative_text(answer.event.name);
    trim_creative_text(answer.event.short_description);
    trim_creative_text(answer.event.long_description);
  } else {
    answer.event = EventCopy{};
  }
  trim_creative_text(answer.rationale);
  return answer;
}

}  // namespace ai::tasks
