#pragma once

// The changes an assistant answer proposes, stored with its message as one
// JSON text in the message's actions column: the keyword phrases of the
// reply and the changes, each with its label, its status and the action it
// carries out. The action bodies stay in the engine; the thread view shows
// only ids, labels and statuses.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ai/tasks/assistant_answer.h"
#include "engine/api/assistant_thread.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/json/record.h"
#include "quor-core/vocab.h"

namespace engine::workflows::assistant {

using api::ChangeStatus;

std::string_view change_status_name(ChangeStatus status);

using ai::tasks::PhraseOverride;

struct KeywordList {
  std::vector<std::string> keywords;
  friend bool operator==(const KeywordList&, const KeywordList&) = default;
};
struct CountryList {
  std::vector<std::string> countries;
  friend bool operator==(const CountryList&, const CountryList&) = default;
};

struct AddKeywords : KeywordList {
  static constexpr std::string_view kTag = "add_keywords";
};
struct HideKeywords : KeywordList {
  static constexpr std::string_view kTag = "hide_keywords";
};
struct RemoveKeywords : KeywordList {
  static constexpr std::string_view kTag = "remove_keywords";
};
struct RenameKeyword {
  static constexpr std::string_view kTag = "rename_keyword";
  std::string from;
  std::string to;
  friend bool operator==(const RenameKeyword&, const RenameKeyword&) = default;
};
struct SetPhrases {
  static constexpr std::string_view kTag = "set_phrases";
  std::vector<PhraseOverride> phrases;
  friend bool operator==(const SetPhrases&, const SetPhrases&) = default;
};
struct AddMarkets : CountryList {
  static constexpr std::string_view kTag = "add_markets";
};
struct RemoveMarkets : CountryList {
  static constexpr std::string_view kTag = "remove_markets";
};
struct RunCheck : KeywordList {
  static constexpr std::string_view kTag = "run_check";
};
struct EditOption {
  static constexpr std::string_view kTag = "edit_option";
  std::uint64_t option_index = 0;  // counts the optimizer's options from 0
  quor_core::ListingField field = quor_core::ListingField::Title;
  std::string value;
  friend bool operator==(const EditOption&, const EditOption&) = default;
};

// Written as an object whose "type" names the kind, its members beside it.
using AssistantAction = std::variant<AddKeywords, HideKeywords, RemoveKeywords, RenameKeyword,
                                     SetPhrases, AddMarkets, RemoveMarkets, RunCheck, EditOption>;

struct StoredChange {
  std::string id;     // "c0", "c1", … within its message
  std::string label;  // the line the user sees
  bool applied = false;
  std::optional<ChangeStatus> status;  // none: shown by `applied` alone, never changed
  std::optional<AssistantAction> action;
  std::optional<std::string> reason{};  // why a failed change was not applied
  friend bool operator==(const StoredChange&, const StoredChange&) = default;
};

struct Stored {
  std::vector<std::string> keywords;  // keyword phrases of the reply
  std::vector<StoredChange> changes;
  friend bool operator==(const Stored&, const Stored&) = default;
};

// The typed proposal of the answer check as stored.
AssistantAction stored_action(const ai::tasks::AssistantAction& action);

// Nothing when the text is not a whole record: one bad change hides every
// change and keyword of the message. Readers then take the empty record.
std::optional<Stored> decode_stored_changes(std::string_view text);

// Compact JSON, members in declaration order, absent values as null.
std::string encode_stored_changes(const Stored& stored);

// For each id in request order, the position of the first change with it;
// the first id without one fails not_found "change {id} not found".
std::expected<std::vector<std::size_t>, ApiError> find_stored_change(
    const Stored& stored, std::span<const std::string> ids);

// Writes the whole record back as the message's actions text.
std::expected<void, ApiError> store_assistant_changes(const Engine& engine, std::int64_t message_id,
                                                      const Stored& stored);

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AddKeywords>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<HideKeywords>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<RemoveKeywords>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<RenameKeyword>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<SetPhrases>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AddMarkets>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<RemoveMarkets>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<RunCheck>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<EditOption>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<StoredChange>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<Stored>);

}  // namespace engine::workflows::assistant
