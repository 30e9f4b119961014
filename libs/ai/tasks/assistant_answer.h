#pragma once

// The assistant's answer: a reply for the user and the changes it proposes,
// read as the model writes them and then validated into typed proposals.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ai/prompt/pack.h"
#include "ai/tasks/answer_reading.h"
#include "quor-core/json/record.h"
#include "quor-core/vocab.h"

namespace ai::tasks {

// The phrase to use for one tracked keyword in one market.
struct PhraseOverride {
  std::string keyword;
  std::string country;
  std::string phrase;

  friend bool operator==(const PhraseOverride&, const PhraseOverride&) = default;
};

// One proposed change as the model writes it: every field present, those
// that do not apply to the type left empty.
struct WireAction {
  std::string type;
  std::vector<std::string> keywords;
  std::string from;
  std::string to;
  std::vector<PhraseOverride> phrases;
  std::vector<std::string> countries;
  std::int64_t option_index = 0;
  std::string field;
  std::string value;
};

struct WireReply {
  std::string reply;
  std::vector<WireAction> actions;
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<PhraseOverride>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<WireAction>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<WireReply>);

// add_keywords, hide_keywords, remove_keywords and run_check.
struct KeywordsAction {
  std::string type;
  std::vector<std::string> keywords;

  friend bool operator==(const KeywordsAction&, const KeywordsAction&) = default;
};

struct RenameKeywordAction {
  std::string from;
  std::string to;

  friend bool operator==(const RenameKeywordAction&, const RenameKeywordAction&) = default;
};

struct SetPhrasesAction {
  std::vector<PhraseOverride> phrases;

  friend bool operator==(const SetPhrasesAction&, const SetPhrasesAction&) = default;
};

// add_markets and remove_markets, with lower-case two-letter codes.
struct MarketsAction {
  std::string type;
  std::vector<std::string> countries;

  friend bool operator==(const MarketsAction&, const MarketsAction&) = default;
};

struct EditOptionAction {
  std::int64_t option_index = 0;
  quor_core::ListingField field = quor_core::ListingField::Title;
  std::string value;

  friend bool operator==(const EditOptionAction&, const EditOptionAction&) = default;
};

using AssistantAction = std::variant<KeywordsAction, RenameKeywordAction, SetPhrasesAction,
                                     MarketsAction, EditOptionAction>;

// What the validation knows of the chat turn.
struct AssistantActionContext {
  std::vector<std::string> tracked_markets;  // country codes as stored
  std::size_t option_count = 0;              // listing options of the optimizer document
  bool optimizer_scope = false;              // the thread is the Optimize tab's
};

struct ValidatedActions {
  std::vector<AssistantAction> accepted;
  std::vector<std::string> problems;  // "action {n} ({type}): {problem}"
};

// Each action is accepted or gives exactly one problem; both lists keep the
// answer's order.
ValidatedActions validate_assistant_actions(std::span<const WireAction> actions,
                                            quor_core::Store store,
                                            const AssistantActionContext& context);

// The assistant turn's answer reader: the reply, with "reply is empty" for a blank one and the
// problems of the actions that cannot be accepted.
CheckedAnswer<WireReply> decode_assistant_reply(const nlohmann::json& answer, AiProviderId provider,
                                                quor_core::Store store,
                                                const AssistantActionContext& context);

// The prompt text of a slash command ("/ideas travel apps"), or none when
// the message is to be used as typed.
std::optional<std::string> expand_slash_command(const prompt::PromptPack& pack,
                                                std::string_view message);

}  // namespace ai::tasks
