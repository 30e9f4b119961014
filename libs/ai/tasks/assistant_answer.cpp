/*
 * Reads the assistant's answer into a WireReply through the record descriptors and the strict
 * answer readers, then validates each WireAction into a typed AssistantAction or a problem string.
 * validate_action dispatches on the type string to one checker per action family. The checkers
 * trim inputs, drop blanks and compare them with the chat turn's context: tracked markets, option
 * count and Optimize scope. expand_slash_command maps a leading command word to prompt text from
 * the pack.
 */
#include "ai/tasks/assistant_answer.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ai/tasks/answer_reading.h"
#include "quor-core/metrics/lint.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/lower_case.h"
#include "quor-core/text/utf8.h"
#include "quor-core/vocab.h"

namespace ai::tasks {

namespace json = quor_core::json;
using quor_core::ListingField;
using quor_core::Store;

namespace {

using ActionOutcome = std::expected<AssistantAction, std::string>;

// These two field readers let the nested phrases and actions lists go through read_nested_records,
// which requires an array and applies the surplus-element rule to each element.
std::expected<std::vector<PhraseOverride>, json::JsonError> read_phrase_overrides(
    json::Source& source) {
  return read_nested_records<PhraseOverride>(source);
}

std::expected<std::vector<WireAction>, json::JsonError> read_wire_actions(json::Source& source) {
  return read_nested_records<WireAction>(source);
}

// Keeps the trimmed form of each entry and drops entries that are empty after trimming, in order;
// for example {" a ", " ", "b"} gives {"a", "b"}.
std::vector<std::string> trim_non_empty(std::span<const std::string> texts) {
  std::vector<std::string> kept;
  for (const std::string& text : texts) {
    const std::string_view trimmed = quor_core::utf8::trim_white_space(text);
    if (!trimmed.empty()) kept.emplace_back(trimmed);
  }
  return kept;
}

// run_check may carry no keywords, while the other keyword types need at least one; the type
// string passes through unchanged.
ActionOutcome keywords_action(const WireAction& action, bool may_be_empty) {
  std::vector<std::string> keywords = trim_non_empty(action.keywords);
  if (keywords.empty() && !may_be_empty) return std::unexpected("needs at least one keyword");
  return KeywordsAction{action.type, std::move(keywords)};
}

ActionOutcome rename_action(const WireAction& action) {
  const std::string_view from = quor_core::utf8::trim_white_space(action.from);
  const std::string_view to = quor_core::utf8::trim_white_space(action.to);
  // The comparison uses the trimmed text, so "x" and " x " count as equal and are refused.
  if (from.empty() || to.empty() || from == to)
    return std::unexpected("needs different, non-empty \"from\" and \"to\"");
  return RenameKeywordAction{std::string(from), std::string(to)};
}

ActionOutcome set_phrases_action(const WireAction& action,
                                 std::span<const std::string> tracked_markets) {
  // Each country is compared ignoring ASCII case, without trimming, against tracked_markets. The
  // first untracked one ends the check, so only it is reported. Keyword and phrase texts are not
  // checked, and the phrases pass on unchanged.
  if (action.phrases.empty()) return std::unexpected("needs at least one phrase");
  for (const PhraseOverride& entry : action.phrases) {
    const bool tracked = std::ranges::any_of(tracked_markets, [&entry](const std::string& code) {
      return quor_core::equals_ignoring_ascii_case(code, entry.country);
    });
    if (!tracked)
      return std::unexpected(fmt::format("market \"{}\" is not tracked", entry.country));
  }
  return SetPhrasesAction{action.phrases};
}

// Codes are trimmed and then normalized in place, and duplicates are kept. The first code that
// normalize_country_code refuses fails the whole action and is reported in lower case.
ActionOutcome markets_action(const WireAction& action) {
  std::vector<std::string> codes = trim_non_empty(action.countries);
  if (codes.empty()) return std::unexpected("needs at least one country code");
  for (std::string& code : codes) {
    std::optional<std::string> normal = quor_core::normalize_country_code(code);
    if (!normal) {
      return std::unexpected(
          fmt::format("\"{}\" is not a two-letter country code", quor_core::to_lower_case(code)));
    }
    code = *std::move(normal);
  }
  return MarketsAction{action.type, std::move(codes)};
}

// The fields an option edit may change, per store.
std::span<const ListingField> editable_option_fields(Store store) {
  // Keywords can be edited only on Apple; every other store offers title and short description.
  static constexpr std::array kApple = {ListingField::Title, ListingField::Subtitle,
                                        ListingField::Keywords};
  static constexpr std::array kGoogle = {ListingField::Title, ListingField::ShortDescription};
  if (store == Store::Apple) return kApple;
  return kGoogle;
}

// The window's label, but "App name" for the App Store's title: the agent
// reads it, and "Name" alone says little to it.
std::string_view option_field_label(ListingField field, Store store) {
  if (field == ListingField::Title && store == Store::Apple) return "App name";
  return quor_core::listing_field_label(field, store);
}

ActionOutcome edit_option_action(const WireAction& action, Store store,
                                 const AssistantActionContext& context) {
  // Scope is checked first, so outside the Optimize tab no other problem with the edit is
  // reported.
  if (!context.optimizer_scope)
    return std::unexpected("option edits are only possible on the Optimize tab");
  // The count is made signed so it compares correctly with the signed index, and the -1 of actions
  // without an option is refused here. With no options the message reads "between 0 and 0".
  const auto count = static_cast<std::int64_t>(context.option_count);
  if (action.option_index < 0 || action.option_index >= count)
    return std::unexpected(
        fmt::format("option_index must be between 0 and {}", count == 0 ? 0 : count - 1));
  const std::span<const ListingField> fields = editable_option_fields(store);
  // The field is matched against the exact to_text name, with no trimming or case folding, so a
  // field of the other store is refused as not existing.
  const auto field = std::ranges::find_if(
      fields, [&action](ListingField f) { return quor_core::to_text(f) == action.field; });
  if (field == fields.end())
    return std::unexpected(fmt::format("field \"{}\" does not exist for this store", action.field));
  // Length counts characters, not bytes; with a limit of 30, a value of 31 characters is refused.
  // The value is kept untrimmed.
  const std::size_t length = quor_core::utf8::count_chars(action.value);
  const std::size_t limit = quor_core::field_limit(*field);
  if (length > limit)
    return std::unexpected(fmt::format("{} would be {} characters; the limit is {}",
                                       option_field_label(*field, store), length, limit));
  return EditOptionAction{action.option_index, *field, action.value};
}

// Type names are matched exactly and are case-sensitive; each one leads to exactly one checker.
ActionOutcome validate_action(const WireAction& action, Store store,
                              const AssistantActionContext& context) {
  const std::string& type = action.type;
  if (type == "add_keywords" || type == "hide_keywords" || type == "remove_keywords")
    return keywords_action(action, false);
  if (type == "run_check") return keywords_action(action, true);
  if (type == "rename_keyword") return rename_action(action);
  if (type == "set_phrases") return set_phrases_action(action, context.tracked_markets);
  if (type == "add_markets" || type == "remove_markets") return markets_action(action);
  if (type == "edit_option") return edit_option_action(action, store, context);
  return std::unexpected(fmt::format("unknown action type \"{}\"", type));
}

// Maps each command word to the prompt pack key of its text.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kSlashCommands = {{
    {"/new", "assistant.slash.new"},
    {"/best", "assistant.slash.best"},
    {"/ideas", "assistant.slash.ideas"},
    {"/clean", "assistant.slash.clean"},
    {"/check", "assistant.slash.check"},
    {"/similar", "assistant.slash.similar"},
    {"/countries", "assistant.slash.countries"},
}};

}  // namespace

// The number of entries in each descriptor is how many elements refuse_surplus_fields allows in
// the record's array form.
const json::RecordDescriptor& json_record(json::Tag<PhraseOverride>) {
  static constexpr json::Field kFields[] = {
      json::field<&PhraseOverride::keyword>("keyword"),
      json::field<&PhraseOverride::country>("country"),
      json::field<&PhraseOverride::phrase>("phrase"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct PhraseOverride", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<WireAction>) {
  static constexpr json::Field kFields[] = {
      json::field<&WireAction::type>("type"),
      json::field<&WireAction::keywords>("keywords"),
      json::field<&WireAction::from>("from"),
      json::field<&WireAction::to>("to"),
      json::field<&WireAction::phrases, &read_phrase_overrides>("phrases"),
      json::field<&WireAction::countries>("countries"),
      json::field<&WireAction::option_index>("option_index"),
      json::field<&WireAction::field>("field"),
      json::field<&WireAction::value>("value"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct WireAction", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<WireReply>) {
  static constexpr json::Field kFields[] = {
      json::field<&WireReply::reply>("reply"),
      json::field<&WireReply::actions, &read_wire_actions>("actions"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct WireReply", kFields};
  return kRecord;
}

CheckedAnswer<WireReply> decode_assistant_reply(const nlohmann::json& answer, AiProviderId provider,
                                                Store store,
                                                const AssistantActionContext& context) {
  // Only a decode failure ends the reading; a blank reply and refused actions become problems
  // alongside the decoded reply.
  WireReply reply = TRY(decode_answer<WireReply>(answer, provider));
  std::vector<std::string> problems;
  if (quor_core::utf8::trim_white_space(reply.reply).empty())
    problems.emplace_back("reply is empty");
  // Only the problems are taken here; the reply keeps the raw WireActions, and the accepted list
  // is dropped.
  std::ranges::move(validate_assistant_actions(reply.actions, store, context).problems,
                    std::back_inserter(problems));
  return TaskReading<WireReply>{std::move(reply), std::move(problems)};
}

ValidatedActions validate_assistant_actions(std::span<const WireAction> actions, Store store,
                                            const AssistantActionContext& context) {
  ValidatedActions result;
  // n + 1 numbers the actions from 1 in messages, so a bad third action reads "action 3
  // (rename_keyword): …".
  for (std::size_t n = 0; n < actions.size(); ++n) {
    ActionOutcome outcome = validate_action(actions[n], store, context);
    if (outcome) {
      result.accepted.push_back(std::move(*outcome));
    } else {
      result.problems.push_back(
          fmt::format("action {} ({}): {}", n + 1, actions[n].type, outcome.error()));
    }
  }
  return result;
}

std::optional<std::string> expand_slash_command(const prompt::PromptPack& pack,
                                                std::string_view message) {
  // The command is the text before the first space; "/ideas  travel apps" gives the word "/ideas"
  // and the rest "travel apps". Only a space splits, and matching is exact and case-sensitive, so
  // "/Ideas" or a tab after the word finds no command.
  const std::string_view trimmed = quor_core::utf8::trim_white_space(message);
  const std::size_t space = trimmed.find(' ');
  const std::string_view word = trimmed.substr(0, space);
  const std::string_view rest = space == std::string_view::npos
                                    ? std::string_view()
                                    : quor_core::utf8::trim_white_space(trimmed.substr(space + 1));
  const auto command = std::ranges::find(kSlashCommands, word,
                                         &std::pair<std::string_view, std::string_view>::first);
  if (command == kSlashCommands.end()) return std::nullopt;
  const std::string_view text = pack.text(command->second);
  // With no rest, the command's text is used as it is; otherwise the focus template renders the
  // text together with the rest.
  if (rest.empty()) return std::string(text);
  return pack.render("assistant.slash.focus",
                     {{"text", std::string(text)}, {"rest", std::string(rest)}});
}

}  // namespace ai::tasks
