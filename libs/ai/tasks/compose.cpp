/*
 * Builds the optimizer compose request and checks its answer. compose_request renders the listing,
 * phrase metrics and brand terms into the prompt and pairs it with a schema sized to the wanted
 * option count. compose_options runs that request through run_task with decode_compose_result as
 * the reader. The reader decodes ComposeResult through the json_record descriptors here, then
 * collects problems as text rather than failing: the option count, the recommended index, each
 * option's draft check and brand terms, and repeated drafts. Both the request and the reader call
 * compose_options_wanted, so the schema and the count check use the same number.
 */
#include "ai/tasks/compose.h"

#include <algorithm>

#include <fmt/format.h>

#include "ai/prompt/blocks.h"
#include "ai/tasks/answer_schemas.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/lower_case.h"

namespace ai::tasks {

namespace json = quor_core::json;

namespace {

// Used when the caller asks for 0 options; larger requests are capped at kMaxComposeOptions.
constexpr std::uint64_t kDefaultComposeOptions = 3;
constexpr std::uint64_t kMaxComposeOptions = 5;

// Field reader for ComposeResult::options: each array element is read as a nested ListingOption
// through its descriptor below.
std::expected<std::vector<ListingOption>, json::JsonError> read_listing_options(
    json::Source& source) {
  return read_nested_records<ListingOption>(source);
}

// Appends to problems, prefixing each with the 1-based option number. Title and term are both
// lowercased before the substring search, so a term "Acme" is kept by the title "ACME Notes". An
// empty term is found in any title and is never reported.
void check_compose_option(std::size_t number, const ListingOption& option, quor_core::Store store,
                          std::span<const std::string> brand, const DraftCheck& check,
                          std::vector<std::string>& problems) {
  // The caller's DraftCheck judges the draft for this store; its problems pass through with only
  // the option prefix added.
  for (const std::string& problem : check(store, option.draft))
    problems.push_back(fmt::format("option {}: {}", number, problem));
  const std::string title = quor_core::to_lower_case(option.draft.title);
  for (const std::string& term : brand) {
    if (title.find(quor_core::to_lower_case(term)) == std::string::npos)
      problems.push_back(fmt::format("option {}: title must keep the brand \"{}\"", number, term));
  }
}

}  // namespace

// Maps the three JSON members onto ListingOption; draft goes through read_listing_draft, so it is
// read with ListingDraft's own descriptor.
const json::RecordDescriptor& json_record(json::Tag<ListingOption>) {
  static constexpr json::Field kFields[] = {
      json::field<&ListingOption::draft, &read_listing_draft>("draft"),
      json::field<&ListingOption::target_phrases>("target_phrases"),
      json::field<&ListingOption::summary>("summary"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct ListingOption", kFields};
  return kRecord;
}

// Maps the answer's members onto ComposeResult; options go through read_listing_options, so each
// element becomes a ListingOption.
const json::RecordDescriptor& json_record(json::Tag<ComposeResult>) {
  static constexpr json::Field kFields[] = {
      json::field<&ComposeResult::options, &read_listing_options>("options"),
      json::field<&ComposeResult::recommended>("recommended"),
      json::field<&ComposeResult::rationale>("rationale"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct ComposeResult", kFields};
  return kRecord;
}

// 0 becomes 3, anything above 5 becomes 5, and values in between stay as they are: 7 gives 5 and 4
// gives 4.
std::uint64_t compose_options_wanted(std::uint64_t count) {
  return count == 0 ? kDefaultComposeOptions : std::min(count, kMaxComposeOptions);
}

// Fills the prompt's brand slot, so the model sees "(none)" rather than an empty value.
std::string brand_line(std::span<const std::string> brand) {
  return brand.empty() ? "(none)" : fmt::format("{}", fmt::join(brand, ", "));
}

TaskRequest compose_request(const prompt::PromptPack& pack, const prompt::PromptContext& context,
                            const ComposeInput& input) {
  const std::uint64_t wanted = compose_options_wanted(input.count);
  // Apple listings carry title, subtitle and keywords; any other store gets title and
  // short_description, the same fields build_locale_listing keeps.
  const bool apple = context.store == quor_core::Store::Apple;
  std::string prompt = pack.render(
      "optimizer.compose.prompt",
      {{"locale", input.locale},
       {"country", quor_core::ascii_upper(input.country)},
       {"listing", prompt::data_block("current_listing",
                                      prompt::format_listing_fields(input.listing, context.store))},
       {"metrics",
        prompt::data_block("phrase_metrics", prompt::format_keyword_lines(input.metrics))},
       {"brand", brand_line(input.brand)},
       {"wanted", std::to_string(wanted)},
       {"fields", apple ? "title, subtitle, keywords" : "title, short_description"}});
  // The schema is built for this store and the resolved count, so a count of 0 still yields a
  // schema for 3 options.
  return {pack.system_prompt(context, "optimizer.compose.role"), std::move(prompt),
          compose_schema(context.store, wanted)};
}

std::expected<ComposeResult, AiError> compose_options(const AiRunner& runner,
                                                      const AiCallScope& scope,
                                                      const prompt::PromptContext& context,
                                                      const ComposeInput& input,
                                                      const DraftCheck& check) {
  // Recomputed from input.count, so it matches the count compose_request put into the schema.
  const std::uint64_t wanted = compose_options_wanted(input.count);
  // The reader lambda captures context, input and check by reference and hands each answer, with
  // its provider, to decode_compose_result.
  return run_task(runner, scope, compose_request(*runner.pack, context, input),
                  [&](const nlohmann::json& answer, AiProviderId provider) {
                    return decode_compose_result(answer, provider, context.store, wanted,
                                                 input.brand, check);
                  });
}

CheckedAnswer<ComposeResult> decode_compose_result(const nlohmann::json& answer,
                                                   AiProviderId provider, quor_core::Store store,
                                                   std::uint64_t wanted,
                                                   std::span<const std::string> brand,
                                                   const DraftCheck& check) {
  // A failed decode leaves through TRY before any problem is collected.
  ComposeResult record = TRY(decode_answer<ComposeResult>(answer, provider));
  std::vector<std::string> problems;
  const std::size_t got = record.options.size();
  // A count mismatch is recorded, but the options are still checked; for wanted 3 and 2 options
  // the message reads "expected exactly 3 options, got 2".
  if (got != wanted)
    problems.push_back(fmt::format("expected exactly {} options, got {}", wanted, got));
  // recommended is unsigned, so only the upper bound needs checking; with 0 options every index is
  // reported.
  if (record.recommended >= got)
    problems.push_back(
        fmt::format("recommended index {} does not point to an option", record.recommended));
  // With no options there is nothing more to check, so the record is returned with its count and
  // index problems.
  if (got == 0) return TaskReading<ComposeResult>{std::move(record), std::move(problems)};
  for (std::size_t k = 0; k < got; ++k)
    check_compose_option(k + 1, record.options[k], store, brand, check, problems);
  std::vector<std::string> keys;
  // Each draft is reduced to draft_identity_key, and a key already seen reports the later option:
  // three equal drafts give two problems, for options 2 and 3.
  for (std::size_t k = 0; k < got; ++k) {
    std::string key = draft_identity_key(record.options[k].draft, store);
    if (std::ranges::find(keys, key) != keys.end())
      problems.push_back(fmt::format("option {} is identical to an earlier option", k + 1));
    keys.push_back(std::move(key));
  }
  // Problems do not remove or reorder options; the caller gets the record as decoded together with
  // the list.
  return TaskReading<ComposeResult>{std::move(record), std::move(problems)};
}

}  // namespace ai::tasks
