/*
 * Encodes and decodes the record of proposed changes kept with an assistant message, and looks
 * changes up in it. Reading goes through json::read_text<Stored>, which walks the json_record
 * descriptors: Stored, then each StoredChange, whose action is read by read_action as a union
 * tagged by "type". Writing does not use those descriptors: encode_stored_changes and action_value
 * build the JSON by hand, so a member added to a descriptor must also be added to the writer, or
 * it will not survive a round trip. find_stored_change turns requested ids into positions, and
 * store_assistant_changes writes the whole encoded record back to the message.
 */
#include "engine/workflows/assistant/changes.h"

#include <algorithm>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/api/record_enums.h"
#include "engine/api/tagged_union.h"
#include "engine/base/db_call.h"
#include "quor-core/json/document.h"
#include "quor-core/json/parsed.h"
#include "storage/repos/chat_messages.h"

namespace engine::workflows::assistant {

namespace json = quor_core::json;

namespace {

// Only fills the unknown_variant error of read_listing_field; the accepted names come from
// listing_field_from_text, so a new listing field has to be added here for the message to list it.
constexpr std::string_view kFieldNames[] = {
    "title", "subtitle", "keywords", "short_description", "description", "promotional_text"};

// Reads the field as text and maps it to the enum; a name the vocabulary lacks fails with
// unknown_variant instead of falling back to a default field.
std::expected<quor_core::ListingField, json::JsonError> read_listing_field(json::Source& source) {
  const std::string name = TRY(json::read_value<std::string>(source));
  if (const auto field = quor_core::listing_field_from_text(name)) return *field;
  return std::unexpected(json::JsonError{json::unknown_variant(name, kFieldNames)});
}

// Takes the raw value whatever its JSON type, because the writer stores an absent action as null:
// null reads back as no action, and anything else must be a tagged object.
std::expected<std::optional<AssistantAction>, json::JsonError> read_action(json::Source& source) {
  // Built once per process; its tags are the kTag of each AssistantAction alternative, and "type"
  // is the member that selects the alternative.
  static const api::TaggedUnion kUnion{"internally tagged enum AssistantAction", "type",
                                       api::kAlternativeTags<AssistantAction>};
  nlohmann::json value;
  TRY(source.take_any(value));
  if (value.is_null()) return std::nullopt;
  const json::Document tree = json::from_parsed(value);
  return TRY(api::read_tagged<AssistantAction>(tree.root(), kUnion));
}

// The four keyword-list kinds share this one descriptor, since they differ only by their tag.
const json::RecordDescriptor& keyword_list_record() {
  static constexpr json::Field kFields[] = {json::field<&KeywordList::keywords>("keywords")};
  static constexpr json::RecordDescriptor kRecord{"struct KeywordList", kFields};
  return kRecord;
}

const json::RecordDescriptor& country_list_record() {
  static constexpr json::Field kFields[] = {json::field<&CountryList::countries>("countries")};
  static constexpr json::RecordDescriptor kRecord{"struct CountryList", kFields};
  return kRecord;
}

// Writes "type" first and then the kind's members; ordered_json keeps that insertion order in the
// text. The last branch covers EditOption, the only alternative left after the others.
nlohmann::ordered_json action_value(const AssistantAction& action) {
  nlohmann::ordered_json out;
  std::visit(
      [&out]<typename Kind>(const Kind& kind) {
        out["type"] = Kind::kTag;
        if constexpr (std::is_base_of_v<KeywordList, Kind>) {
          out["keywords"] = kind.keywords;
        } else if constexpr (std::is_base_of_v<CountryList, Kind>) {
          out["countries"] = kind.countries;
        } else if constexpr (std::is_same_v<Kind, RenameKeyword>) {
          out["from"] = kind.from;
          out["to"] = kind.to;
        } else if constexpr (std::is_same_v<Kind, SetPhrases>) {
          // Set to an explicit array so that an empty phrase list is written as [] and not as
          // null.
          out["phrases"] = nlohmann::ordered_json::array();
          for (const PhraseOverride& p : kind.phrases) {
            nlohmann::ordered_json entry;
            entry["keyword"] = p.keyword;
            entry["country"] = p.country;
            entry["phrase"] = p.phrase;
            out["phrases"].push_back(std::move(entry));
          }
        } else {
          out["option_index"] = kind.option_index;
          // Written as text, which read_listing_field maps back on reading.
          out["field"] = quor_core::to_text(kind.field);
          out["value"] = kind.value;
        }
      },
      action);
  return out;
}

}  // namespace

// Indexes the names table by the enum's numeric value, so the table's order must follow the enum's
// order.
std::string_view change_status_name(ChangeStatus status) {
  return api::kAssistantChangeStatusNames[static_cast<std::size_t>(status)];
}

// The generic reader picks these overloads by the tag type when it reads each alternative of the
// action.
const json::RecordDescriptor& json_record(json::Tag<AddKeywords>) {
  return keyword_list_record();
}
const json::RecordDescriptor& json_record(json::Tag<HideKeywords>) {
  return keyword_list_record();
}
const json::RecordDescriptor& json_record(json::Tag<RemoveKeywords>) {
  return keyword_list_record();
}
const json::RecordDescriptor& json_record(json::Tag<RunCheck>) {
  return keyword_list_record();
}
const json::RecordDescriptor& json_record(json::Tag<AddMarkets>) {
  return country_list_record();
}
const json::RecordDescriptor& json_record(json::Tag<RemoveMarkets>) {
  return country_list_record();
}

const json::RecordDescriptor& json_record(json::Tag<RenameKeyword>) {
  static constexpr json::Field kFields[] = {json::field<&RenameKeyword::from>("from"),
                                            json::field<&RenameKeyword::to>("to")};
  static constexpr json::RecordDescriptor kRecord{"struct RenameKeyword", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<SetPhrases>) {
  static constexpr json::Field kFields[] = {json::field<&SetPhrases::phrases>("phrases")};
  static constexpr json::RecordDescriptor kRecord{"struct SetPhrases", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<EditOption>) {
  static constexpr json::Field kFields[] = {
      json::field<&EditOption::option_index>("option_index"),
      json::field<&EditOption::field, &read_listing_field>("field"),
      json::field<&EditOption::value>("value")};
  static constexpr json::RecordDescriptor kRecord{"struct EditOption", kFields};
  return kRecord;
}

// A missing "applied" takes its default of false, and "action" and "reason" may be left out
// altogether.
const json::RecordDescriptor& json_record(json::Tag<StoredChange>) {
  static constexpr json::Field kFields[] = {
      json::field<&StoredChange::id>("id"),
      json::field<&StoredChange::label>("label"),
      json::field<&StoredChange::applied>("applied", json::Presence::kDefaulted),
      json::field<&StoredChange::status>("status"),
      json::field<&StoredChange::action, &read_action>("action", json::Presence::kOptional),
      json::field<&StoredChange::reason>("reason", json::Presence::kOptional)};
  static constexpr json::RecordDescriptor kRecord{"struct StoredChange", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<Stored>) {
  static constexpr json::Field kFields[] = {json::field<&Stored::keywords>("keywords"),
                                            json::field<&Stored::changes>("changes")};
  static constexpr json::RecordDescriptor kRecord{"struct Stored", kFields};
  return kRecord;
}

// The AI's keyword and market actions carry their kind as a type string: a string other than the
// hide, remove or run-check tags becomes AddKeywords, and one other than the remove tag becomes
// AddMarkets.
AssistantAction stored_action(const ai::tasks::AssistantAction& action) {
  return std::visit(
      []<typename Kind>(const Kind& kind) -> AssistantAction {
        if constexpr (std::is_same_v<Kind, ai::tasks::KeywordsAction>) {
          const KeywordList list{kind.keywords};
          if (kind.type == HideKeywords::kTag) return HideKeywords{list};
          if (kind.type == RemoveKeywords::kTag) return RemoveKeywords{list};
          if (kind.type == RunCheck::kTag) return RunCheck{list};
          return AddKeywords{list};
        } else if constexpr (std::is_same_v<Kind, ai::tasks::RenameKeywordAction>) {
          return RenameKeyword{.from = kind.from, .to = kind.to};
        } else if constexpr (std::is_same_v<Kind, ai::tasks::SetPhrasesAction>) {
          return SetPhrases{.phrases = kind.phrases};
        } else if constexpr (std::is_same_v<Kind, ai::tasks::MarketsAction>) {
          const CountryList list{kind.countries};
          if (kind.type == RemoveMarkets::kTag) return RemoveMarkets{list};
          return AddMarkets{list};
        } else {
          return EditOption{.option_index = static_cast<std::uint64_t>(kind.option_index),
                            .field = kind.field,
                            .value = kind.value};
        }
      },
      action);
}

// The reader's error is dropped here; callers see only that the text did not decode.
std::optional<Stored> decode_stored_changes(std::string_view text) {
  auto stored = json::read_text<Stored>(text);
  if (!stored) return std::nullopt;
  return std::move(*stored);
}

// Members are written in the order the descriptors declare them, with status and action as null
// when absent.
std::string encode_stored_changes(const Stored& stored) {
  nlohmann::ordered_json changes = nlohmann::ordered_json::array();
  for (const StoredChange& change : stored.changes) {
    nlohmann::ordered_json entry;
    entry["id"] = change.id;
    entry["label"] = change.label;
    entry["applied"] = change.applied;
    entry["status"] = change.status ? nlohmann::ordered_json(change_status_name(*change.status))
                                    : nlohmann::ordered_json(nullptr);
    entry["action"] = change.action ? action_value(*change.action) : nullptr;
    // Only failed changes have one; messages stored before it read the same.
    if (change.reason) entry["reason"] = *change.reason;
    changes.push_back(std::move(entry));
  }
  nlohmann::ordered_json out;
  out["keywords"] = stored.keywords;
  out["changes"] = std::move(changes);
  return out.dump();
}

// Each id is a linear search, so a repeated id yields the same position twice, and an empty id
// list yields an empty vector. For changes c0, c1, c2, the ids ["c2", "c0"] give [2, 0], while
// ["c9"] fails not_found.
std::expected<std::vector<std::size_t>, ApiError> find_stored_change(
    const Stored& stored, std::span<const std::string> ids) {
  std::vector<std::size_t> positions;
  positions.reserve(ids.size());
  for (const std::string& id : ids) {
    const auto found = std::ranges::find(stored.changes, id, &StoredChange::id);
    if (found == stored.changes.end()) return std::unexpected(ApiError::not_found("change", id));
    positions.push_back(static_cast<std::size_t>(found - stored.changes.begin()));
  }
  return positions;
}

// Re-encodes the entire record, so the stored text is replaced and never patched.
std::expected<void, ApiError> store_assistant_changes(const Engine& engine, std::int64_t message_id,
                                                      const Stored& stored) {
  const std::string text = encode_stored_changes(stored);
  return with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::update_chat_message_actions(conn, message_id, text);
  });
}

}  // namespace engine::workflows::assistant
