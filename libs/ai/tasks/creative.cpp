/*
 * Builds, runs and checks the creative task for screenshot captions and in-app event texts.
 * creative_limits picks the store's character limits. One limits value is used by creative_request
 * for the rules text and the output schema, and by decode_creative_copy for the length checks, so
 * the model is told and judged by the same numbers. write_creative_copy runs the request through
 * run_task with that decoder, then trims the accepted answer and clears what was not asked for.
 * Lengths are code points counted after trimming white space, and captions and event texts are
 * checked only when wants asks for them.
 */
#include "ai/tasks/creative.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "ai/prompt/blocks.h"
#include "ai/schema/builders.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace ai::tasks {

namespace json = quor_core::json;

namespace {

// The new string is built from the view before the assignment, so the view into text is never read
// after text changes.
void trim_creative_text(std::string& text) {
  text = std::string(quor_core::utf8::trim_white_space(text));
}

// Gives an empty slot when there are no directions or they are only white space, so the prompt
// gets no directions section at all.
std::string creative_directions_section(const prompt::PromptPack& pack,
                                        const std::optional<std::string>& directions) {
  if (!directions) return {};
  const std::string_view trimmed = quor_core::utf8::trim_white_space(*directions);
  if (trimmed.empty()) return {};
  return pack.render("creative.directions",
                     {{"directions", prompt::data_block("directions", trimmed)}});
}

// Counts code points of the trimmed text: an empty or blank text gives "<name> is empty", one over
// the limit gives "<name> is over <limit> characters", and a text of exactly limit characters
// passes.
void check_creative_text(std::string_view name, const std::string& text, std::size_t limit,
                         std::vector<std::string>& problems) {
  const std::size_t length = quor_core::utf8::count_chars(quor_core::utf8::trim_white_space(text));
  if (length == 0) {
    problems.push_back(fmt::format("{} is empty", name));
  } else if (length > limit) {
    problems.push_back(fmt::format("{} is over {} characters", name, limit));
  }
}

}  // namespace

// Any store other than Apple gets the second set of numbers.
CreativeLimits creative_limits(quor_core::Store store) {
  if (store == quor_core::Store::Apple)
    return {.captions = 10, .caption = 60, .event_name = 30, .event_short = 50, .event_long = 120};
  return {.captions = 8, .caption = 60, .event_name = 80, .event_short = 80, .event_long = 500};
}

// All members are kDefaulted: a missing event text reads as "" and, when the event was asked for,
// check_creative_text then reports it as empty.
const json::RecordDescriptor& json_record(json::Tag<EventCopy>) {
  static constexpr json::Field kFields[] = {
      json::field<&EventCopy::name>("name", json::Presence::kDefaulted),
      json::field<&EventCopy::short_description>("short_description", json::Presence::kDefaulted),
      json::field<&EventCopy::long_description>("long_description", json::Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct EventCopy", kFields};
  return kRecord;
}

// event is read as a nested EventCopy; with every member defaulted, an answer holding only the
// parts the schema asked for still decodes.
const json::RecordDescriptor& json_record(json::Tag<CreativeCopy>) {
  static constexpr json::Field kFields[] = {
      json::field<&CreativeCopy::captions>("captions", json::Presence::kDefaulted),
      json::field<&CreativeCopy::event, &read_nested_record<EventCopy>>("event",
                                                                        json::Presence::kDefaulted),
      json::field<&CreativeCopy::rationale>("rationale", json::Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct CreativeCopy", kFields};
  return kRecord;
}

CheckedAnswer<CreativeCopy> decode_creative_copy(const nlohmann::json& answer,
                                                 AiProviderId provider, CreativeWants wants,
                                                 const CreativeLimits& limits) {
  CreativeCopy copy = TRY(decode_answer<CreativeCopy>(answer, provider));
  std::vector<std::string> problems;
  // A caption count of 0 skips every caption check, even if the answer contains captions.
  if (wants.captions != 0) {
    // A wrong count is one problem, and every caption present is still checked: asking for 3 and
    // getting 4 reports the count and judges all four.
    if (copy.captions.size() != wants.captions)
      problems.push_back(fmt::format("write exactly {} captions", wants.captions));
    // Messages number captions from 1, so the first one is "caption 1".
    for (std::size_t i = 0; i < copy.captions.size(); ++i) {
      const std::size_t length =
          quor_core::utf8::count_chars(quor_core::utf8::trim_white_space(copy.captions[i]));
      if (length == 0) {
        problems.push_back(fmt::format("caption {} is empty", i + 1));
      } else if (length > limits.caption) {
        problems.push_back(fmt::format("caption {} is over {} characters", i + 1, limits.caption));
      }
    }
  }
  // Each of the three event texts is checked against its own limit, for Apple 30, 50 and 120
  // characters.
  if (wants.event) {
    check_creative_text("event.name", copy.event.name, limits.event_name, problems);
    check_creative_text("event.short_description", copy.event.short_description, limits.event_short,
                        problems);
    check_creative_text("event.long_description", copy.event.long_description, limits.event_long,
                        problems);
  }
  return TaskReading<CreativeCopy>{std::move(copy), std::move(problems)};
}

std::expected<CreativeCopy, AiError> write_creative_copy(const AiRunner& runner,
                                                         const AiCallScope& scope,
                                                         const prompt::PromptContext& context,
                                                         const CreativeRequest& request) {
  const CreativeLimits limits = creative_limits(context.store);
  // The decoder captures request and limits by reference; these are the same limits used to build
  // the request, so the rules, the schema and the checks agree.
  auto copy = run_task(runner, scope, creative_request(*runner.pack, context, request, limits),
                       [&](const nlohmann::json& answer, AiProviderId provider) {
                         return decode_creative_copy(answer, provider, request.wants, limits);
                       });
  // A failure passes through unchanged; only an accepted answer is trimmed.
  if (!copy) return std::unexpected(std::move(copy.error()));
  // The checks already counted trimmed lengths, so trimming afterwards cannot push an accepted
  // text over its limit.
  return trim_creative_answer(std::move(*copy), request.wants);
}

std::string render_creative_rules(const prompt::PromptPack& pack, quor_core::Store store,
                                  CreativeWants wants, const CreativeLimits& limits) {
  std::vector<std::string> parts;
  // A caption count of 0 leaves out the caption rule.
  if (wants.captions != 0) {
    parts.push_back(pack.render(
        "creative.rule.captions",
        {{"count", std::to_string(wants.captions)}, {"limit", std::to_string(limits.caption)}}));
  }
  if (wants.event) {
    // The event rule template differs per store, but both get the same three limit names.
    parts.push_back(pack.render(store == quor_core::Store::Apple ? "creative.rule.event.apple"
                                                                 : "creative.rule.event.google",
                                {{"name_limit", std::to_string(limits.event_name)},
                                 {"short_limit", std::to_string(limits.event_short)},
                                 {"long_limit", std::to_string(limits.event_long)}}));
  }
  // Parts are joined with a single newline and no trailing one; when nothing is wanted, the rules
  // are empty.
  std::string rules;
  for (const std::string& part : parts) {
    if (!rules.empty()) rules += '\n';
    rules += part;
  }
  return rules;
}

nlohmann::json creative_output_schema(CreativeWants wants, const CreativeLimits& limits) {
  using namespace ai::schema;
  // The minimum and maximum item counts are both wants.captions, so the schema asks for exactly
  // that many captions.
  const nlohmann::json captions =
      array_schema(bounded_string_schema(limits.caption), wants.captions, wants.captions);
  const nlohmann::json event =
      object_schema({{"name", bounded_string_schema(limits.event_name)},
                     {"short_description", bounded_string_schema(limits.event_short)},
                     {"long_description", bounded_string_schema(limits.event_long)}});
  const nlohmann::json rationale = string_schema();
  // Only the wanted parts appear in the schema; rationale is always present, so when nothing is
  // wanted the answer is a rationale alone.
  if (wants.captions != 0 && wants.event)
    return object_schema({{"captions", captions}, {"event", event}, {"rationale", rationale}});
  if (wants.captions != 0) return object_schema({{"captions", captions}, {"rationale", rationale}});
  if (wants.event) return object_schema({{"event", event}, {"rationale", rationale}});
  return object_schema({{"rationale", rationale}});
}

TaskRequest creative_request(const prompt::PromptPack& pack, const prompt::PromptContext& context,
                             const CreativeRequest& request, const CreativeLimits& limits) {
  // The listing text goes in as the job prepared it, wrapped in a data block; the targets become a
  // bullet list in a second block.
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
  // Captions not asked for are dropped before trimming, and an event not asked for is reset to
  // empty texts, so the result holds only the requested parts.
  if (wants.captions == 0) answer.captions.clear();
  for (std::string& caption : answer.captions) trim_creative_text(caption);
  if (wants.event) {
    trim_creative_text(answer.event.name);
    trim_creative_text(answer.event.short_description);
    trim_creative_text(answer.event.long_description);
  } else {
    answer.event = EventCopy{};
  }
  // rationale is trimmed whatever was asked for.
  trim_creative_text(answer.rationale);
  return answer;
}

}  // namespace ai::tasks
