/*
 * Builds the JSON schemas that the keyword, brainstorm, scout, optimizer and assistant tasks
 * validate answers against, out of the ai::schema builders. Where a value maps to a listing field,
 * its length limit comes from the store's field limits. The counts come from the callers or from
 * the constants here.
 */
#include "ai/tasks/answer_schemas.h"

#include <nlohmann/json.hpp>

#include "ai/schema/builders.h"
#include "quor-core/metrics/lint.h"

namespace ai::tasks {
namespace {

using namespace ai::schema;
using quor_core::ListingField;

// These counts are fixed; the only counts that vary per request are the ones callers pass in.
constexpr std::uint64_t kMaxFromListing = 20;
constexpr std::uint64_t kMinNicheIdeas = 15;
constexpr std::uint64_t kMaxNicheIdeas = 25;
constexpr std::uint64_t kMaxTargetPhrases = 20;

}  // namespace

nlohmann::json keyword_suggestions_schema(std::uint64_t max_ideas) {
  const nlohmann::json idea = phrase_idea_schema();
  // from_listing has no minimum, so an empty list is valid, while ideas needs at least one entry.
  return object_schema({
      {"from_listing", array_schema(idea, std::nullopt, kMaxFromListing)},
      {"ideas", array_schema(idea, 1, max_ideas)},
  });
}

nlohmann::json niche_brainstorm_schema(quor_core::Store store) {
  // The tagline takes the limit of Subtitle on Apple and of ShortDescription on every other store.
  const ListingField tagline =
      store == quor_core::Store::Apple ? ListingField::Subtitle : ListingField::ShortDescription;
  return object_schema({
      {"title", bounded_string_schema(quor_core::field_limit(ListingField::Title))},
      {"tagline", bounded_string_schema(quor_core::field_limit(tagline))},
      {"phrases", array_schema(phrase_idea_schema(), kMinNicheIdeas, kMaxNicheIdeas)},
  });
}

nlohmann::json scout_schema(std::uint64_t phrase_count) {
  return object_schema({{"phrases", array_schema(phrase_idea_schema(), 1, phrase_count)}});
}

nlohmann::json compose_schema(quor_core::Store store, std::uint64_t option_count) {
  const nlohmann::json option = object_schema({
      {"draft", listing_fields_schema(store)},
      {"target_phrases",
       array_schema(bounded_string_schema(kMaxPhraseChars), 1, kMaxTargetPhrases)},
      {"summary", string_schema()},
  });
  // Both bounds are option_count, so the array must hold exactly that many options; recommended
  // ranges over their indices, so 3 options allow 0 to 2.
  return object_schema({
      {"options", array_schema(option, option_count, option_count)},
      {"recommended", integer_schema(0, static_cast<std::int64_t>(option_count) - 1)},
      {"rationale", string_schema()},
  });
}

nlohmann::json assistant_answer_schema() {
  // A name listed here but not dispatched on by validate_action passes the schema and is then
  // refused as an unknown action type.
  static constexpr std::string_view kTypes[] = {
      "add_keywords", "hide_keywords",  "remove_keywords", "rename_keyword", "set_phrases",
      "add_markets",  "remove_markets", "run_check",       "edit_option"};
  // The empty string is the field value for actions other than edit_option; an edit_option with it
  // is refused, because no editable field matches it.
  static constexpr std::string_view kFields[] = {"", "title", "subtitle", "keywords",
                                                 "short_description"};
  const nlohmann::json phrase = object_schema({{"keyword", string_schema()},
                                               {"country", bounded_string_schema(2)},
                                               {"phrase", bounded_string_schema(60)}});
  // All nine members are listed; option_index allows -1, which is the value for actions that touch
  // no option.
  const nlohmann::json action =
      object_schema({{"type", enum_schema(kTypes)},
                     {"keywords", array_schema(bounded_string_schema(60))},
                     {"from", string_schema()},
                     {"to", string_schema()},
                     {"phrases", array_schema(phrase)},
                     {"countries", array_schema(bounded_string_schema(2))},
                     {"option_index", integer_schema(-1, 9)},
                     {"field", enum_schema(kFields)},
                     {"value", string_schema()}});
  // actions has no minimum, so a reply that proposes no changes is valid.
  return object_schema({{"reply", string_schema()},
                        {"actions", array_schema(action, std::nullopt, kMaxAssistantActions)}});
}

}  // namespace ai::tasks
