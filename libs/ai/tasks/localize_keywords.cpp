/*
 * Finds the phrase people type for each keyword in each market. English-searching markets reuse
 * the normalized keyword without a model call. The model is asked only for (keyword, country)
 * pairs of the other markets. An answer item counts for a pair when its keyword matches exactly,
 * its country matches ignoring ASCII case, and its phrase is not blank. The same matching builds
 * the problems during decoding and the results afterwards. unanswered_pairs_error rechecks a
 * partial result set afterwards.
 */
#include "ai/tasks/localize_keywords.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "ai/prompt/blocks.h"
#include "ai/schema/builders.h"
#include "ai/tasks/market_label.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/phrase.h"
#include "quor-core/text/utf8.h"

namespace ai::tasks {

namespace json = quor_core::json;

namespace {

// The answer's top-level object, which holds only the items.
struct LocalizeWire {
  std::vector<LocalizeWireItem> items;
};

std::expected<std::vector<LocalizeWireItem>, json::JsonError> read_localize_items(
    json::Source& source) {
  return read_nested_records<LocalizeWireItem>(source);
}

const json::RecordDescriptor& json_record(json::Tag<LocalizeWire>) {
  static constexpr json::Field kFields[] = {
      json::field<&LocalizeWire::items, &read_localize_items>("items"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct LocalizeWire", kFields};
  return kRecord;
}

// The keyword must equal the requested text exactly, while the country may differ in ASCII case.
// An item with a blank phrase answers nothing, so it cannot hide a gap.
bool item_answers_pair(const LocalizeWireItem& item, const KeywordMarketPair& pair) {
  return item.keyword == pair.first &&
         quor_core::equals_ignoring_ascii_case(item.country, pair.second) &&
         !quor_core::utf8::trim_white_space(item.phrase).empty();
}

// The first item that answers the pair; later duplicates are ignored.
const LocalizeWireItem* answering_item(std::span<const LocalizeWireItem> items,
                                       const KeywordMarketPair& pair) {
  const auto found = std::ranges::find_if(
      items, [&pair](const LocalizeWireItem& item) { return item_answers_pair(item, pair); });
  return found == items.end() ? nullptr : &*found;
}

// Shared by decoding and unanswered_pairs_error, so both report a gap with the same text.
std::string missing_pair_problem(const KeywordMarketPair& pair) {
  return fmt::format("missing a phrase for keyword \"{}\" in market \"{}\"", pair.first,
                     pair.second);
}

}  // namespace

const json::RecordDescriptor& json_record(json::Tag<LocalizeWireItem>) {
  static constexpr json::Field kFields[] = {
      json::field<&LocalizeWireItem::keyword>("keyword"),
      json::field<&LocalizeWireItem::country>("country"),
      json::field<&LocalizeWireItem::phrase>("phrase"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct LocalizeWireItem", kFields};
  return kRecord;
}

// Example: keywords a, b and markets US (English), DE, FR give (a,DE), (a,FR), (b,DE), (b,FR).
std::vector<KeywordMarketPair> expected_localized_pairs(const LocalizeKeywordsRequest& request) {
  std::vector<KeywordMarketPair> pairs;
  for (const std::string& keyword : request.keywords) {
    for (const prompt::MarketContext& market : request.markets) {
      if (!market.english) pairs.emplace_back(keyword, market.country);
    }
  }
  return pairs;
}

TaskRequest localize_keywords_request(const prompt::PromptPack& pack,
                                      const prompt::PromptContext& context,
                                      const LocalizeKeywordsRequest& request) {
  std::vector<std::string> market_lines;
  // Only markets that do not search in English are listed, matching the pairs the answer is
  // checked against.
  for (const prompt::MarketContext& market : request.markets) {
    if (!market.english) market_lines.push_back(localize_market_label(pack, market));
  }
  std::string prompt = pack.render(
      "localize.keywords.prompt",
      {{"keywords", prompt::data_block("keywords", prompt::bullet_list(request.keywords))},
       {"markets", prompt::bullet_list(market_lines)}});
  using namespace ai::schema;
  // The country is held to two characters and the phrase to kMaxPhraseChars. The answer needs at
  // least one item, but the schema does not require one per pair.
  const nlohmann::json item = object_schema({{"keyword", string_schema()},
                                             {"country", bounded_string_schema(2)},
                                             {"phrase", bounded_string_schema(kMaxPhraseChars)}});
  return {pack.system_prompt(context, "localize.keywords.role"), std::move(prompt),
          object_schema({{"items", array_schema(item, 1)}})};
}

// Items answering no expected pair raise no problem.
std::vector<std::string> missing_localized_pairs(std::span<const KeywordMarketPair> expected,
                                                 std::span<const LocalizeWireItem> items) {
  std::vector<std::string> problems;
  for (const KeywordMarketPair& pair : expected) {
    if (answering_item(items, pair) == nullptr) problems.push_back(missing_pair_problem(pair));
  }
  return problems;
}

CheckedAnswer<std::vector<LocalizeWireItem>> decode_localize_wire(
    const nlohmann::json& answer, AiProviderId provider,
    std::span<const KeywordMarketPair> expected) {
  LocalizeWire wire = TRY(decode_answer<LocalizeWire>(answer, provider));
  std::vector<std::string> problems = missing_localized_pairs(expected, wire.items);
  return TaskReading<std::vector<LocalizeWireItem>>{std::move(wire.items), std::move(problems)};
}

std::expected<std::vector<LocalizedKeyword>, AiError> localize_keywords_task(
    const AiRunner& runner, const prompt::PromptContext& context,
    const LocalizeKeywordsRequest& request, const AiCallScope& scope) {
  std::vector<LocalizedKeyword> results;
  // English markets give one result per keyword, with the keyword in normal form and english set.
  // They come before any model result.
  for (const prompt::MarketContext& market : request.markets) {
    if (!market.english) continue;
    for (const std::string& keyword : request.keywords)
      results.push_back({keyword, market.country, quor_core::normalize_phrase(keyword), true});
  }
  const std::vector<KeywordMarketPair> expected = expected_localized_pairs(request);
  // With no market outside English, the model is not called at all.
  if (expected.empty()) return results;
  bool repairing = false;
  const std::vector<LocalizeWireItem> items =
      TRY(run_task(runner, scope, localize_keywords_request(*runner.pack, context, request),
                   [&](const nlohmann::json& answer, AiProviderId provider) {
                     auto reading = decode_localize_wire(answer, provider, expected);
                     // The first answer's gaps are still sent back once.
                     if (reading && request.partial_after_repair && std::exchange(repairing, true))
                       reading->problems.clear();
                     return reading;
                   }));
  // Results follow the expected pair order and use the requested keyword and country. A pair the
  // accepted answer leaves unanswered is skipped.
  for (const KeywordMarketPair& pair : expected) {
    const LocalizeWireItem* item = answering_item(items, pair);
    if (item == nullptr) continue;
    results.push_back({pair.first, pair.second, quor_core::normalize_phrase(item->phrase), false});
  }
  return results;
}

// Expected pairs are recomputed from the request. Only non-English results count, matched exactly
// on the requested keyword and country.
std::optional<AiError> unanswered_pairs_error(const LocalizeKeywordsRequest& request,
                                              std::span<const LocalizedKeyword> results,
                                              AiProviderId provider) {
  std::vector<std::string> problems;
  for (const KeywordMarketPair& pair : expected_localized_pairs(request)) {
    const bool answered = std::ranges::any_of(results, [&pair](const LocalizedKeyword& result) {
      return !result.english && result.keyword == pair.first && result.country == pair.second;
    });
    if (!answered) problems.push_back(missing_pair_problem(pair));
  }
  if (problems.empty()) return std::nullopt;
  return problems_error(problems, provider);
}

}  // namespace ai::tasks
