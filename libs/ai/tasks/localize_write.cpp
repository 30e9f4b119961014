/*
 * Has the model write a target locale's listing around the chosen local phrases, then judges the
 * draft with the caller's check. localize_write_request renders the main listing, the target
 * market, a "core → local" line per winner and the brand line. It asks for a store-specific draft
 * plus notes. decode_locale_listing runs the check on the decoded draft and returns its problems
 * with the record, and localize_write_task wires both through run_task.
 */
#include "ai/tasks/localize_write.h"

#include <fmt/format.h>

#include "ai/prompt/blocks.h"
#include "ai/schema/builders.h"
#include "ai/tasks/compose.h"
#include "ai/tasks/market_label.h"

namespace ai::tasks {

namespace json = quor_core::json;

// The draft is read with read_listing_draft, so a field left out of the answer becomes "".
const json::RecordDescriptor& json_record(json::Tag<LocaleListing>) {
  static constexpr json::Field kFields[] = {
      json::field<&LocaleListing::draft, &read_listing_draft>("draft"),
      json::field<&LocaleListing::notes>("notes"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct LocaleListing", kFields};
  return kRecord;
}

TaskRequest localize_write_request(const prompt::PromptPack& pack,
                                   const prompt::PromptContext& context,
                                   const LocalizeWriteRequest& request) {
  std::vector<std::string> winner_lines;
  winner_lines.reserve(request.winners.size());
  // Each winner becomes one line of the form "core → local" (U+2192 arrow), listed in request
  // order.
  for (const auto& [core, local] : request.winners)
    winner_lines.push_back(fmt::format("{} \u2192 {}", core, local));
  std::string prompt = pack.render(
      "localize.write.prompt",
      {{"source_locale", request.source_locale},
       {"main", prompt::data_block("main_listing",
                                   prompt::format_listing_fields(request.main, context.store))},
       {"target_locale", request.target_locale},
       {"market", localize_market_label(pack, request.market)},
       {"winners", prompt::data_block("winners", prompt::bullet_list(winner_lines))},
       {"brand", brand_line(request.brand)}});
  using namespace ai::schema;
  return {
      pack.system_prompt(context, "localize.write.role"), std::move(prompt),
      object_schema({{"draft", listing_fields_schema(context.store)}, {"notes", string_schema()}})};
}

CheckedAnswer<LocaleListing> decode_locale_listing(const nlohmann::json& answer,
                                                   AiProviderId provider, quor_core::Store store,
                                                   const DraftCheck& check) {
  LocaleListing record = TRY(decode_answer<LocaleListing>(answer, provider));
  // The caller's check decides acceptance. An empty list accepts the draft, and each string is a
  // problem carried with the reading.
  std::vector<std::string> problems = check(store, record.draft);
  return TaskReading<LocaleListing>{std::move(record), std::move(problems)};
}

std::expected<LocaleListing, AiError> localize_write_task(const AiRunner& runner,
                                                          const prompt::PromptContext& context,
                                                          const LocalizeWriteRequest& request,
                                                          const AiCallScope& scope,
                                                          const DraftCheck& check) {
  return run_task(runner, scope, localize_write_request(*runner.pack, context, request),
                  [&](const nlohmann::json& answer, AiProviderId provider) {
                    // The check gets context.store, so the draft is judged for the store it was
                    // written for.
                    return decode_locale_listing(answer, provider, context.store, check);
                  });
}

}  // namespace ai::tasks
