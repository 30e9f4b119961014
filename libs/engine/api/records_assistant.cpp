// Stored rank alerts and the assistant thread.
#include <nlohmann/json.hpp>

#include "engine/api/assistant_thread.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/rank_alerts.h"
#include "engine/api/record_enums.h"
#include "engine/api/record_fields.h"
#include "quor-core/choices.h"
#include "storage/repos/rank_alerts.h"

namespace engine::api {
namespace {

using RA = storage::repos::RankAlert;
// The rank alert is written straight from the storage repository's struct. from and to are typed
// number | null, so either end of a rank change may be null.
constexpr Field kRankAlert[] = {
    written_field<&RA::id>("id", "string"),
    written_field<&RA::project_id>("projectId", "string"),
    written_field<&RA::keyword>("keyword", "string"),
    written_field<&RA::market>("market", "string"),
    written_field<&RA::from>("from", "number | null"),
    written_field<&RA::to>("to", "number | null"),
    written_field<&RA::at>("at", "string"),
    written_field<&RA::read>("read", "boolean"),
};
static_assert(every_field_written(kRankAlert));

// Index 0 is the user and index 1 the assistant; message_role depends on this order.
constexpr std::string_view kMessageRole[] = {"user", "assistant"};

// Maps the flag to a role name by position: true reads kMessageRole[1], "assistant", and false
// reads "user".
std::string_view message_role(const bool& from_assistant) {
  return kMessageRole[from_assistant ? 1 : 0];
}

using AsChange = AssistantChange;
// applied is written as its own boolean beside status; reason is marked kOptional, unlike the
// other entries.
constexpr Field kAssistantChange[] = {
    written_field<&AsChange::id>("id", "string"),
    written_field<&AsChange::label>("label", "string"),
    written_field<&AsChange::applied>("applied", "boolean", kRequired,
                                      {" `status == \"applied\"` (kept for older UIs)."}),
    written_field<&AsChange::status>("status", "AssistantChangeStatus"),
    written_field<&AsChange::reason>(
        "reason", "string", kOptional,
        {" Why a \"failed\" change could not be applied, in the engine's words."}),
};

using AsMessage = AssistantMessage;
// The role key is computed from from_assistant through message_role rather than stored as text;
// each entry in changes is written with kAssistantChange.
constexpr Field kAssistantMessageRecord[] = {
    written_field<&AsMessage::id>("id", "string"),
    written_field<&AsMessage::from_assistant, &message_role>("role", "MessageRole"),
    written_field<&AsMessage::text>("text", "string"),
    written_field<&AsMessage::at>("at", "string"),
    written_field<&AsMessage::keywords>("keywords", "Array<string>"),
    written_field<&AsMessage::changes, &nested<kAssistantChange, AsChange>>(
        "changes", "Array<AssistantChange>"),
    written_field<&AsMessage::pending>("pending", "boolean"),
};

using AsThread = AssistantThread;
constexpr Field kAssistantThread[] = {
    written_field<&AsThread::project_id>("projectId", "string"),
    written_field<&AsThread::scope>("scope", "AssistantScope"),
    written_field<&AsThread::messages, &nested<kAssistantMessageRecord, AsMessage>>(
        "messages", "Array<AssistantMessage>"),
};
// Stops the build if any of these three tables fails every_field_written; kRankAlert is checked on
// its own above.
static_assert(every_field_written(kAssistantChange) &&
              every_field_written(kAssistantMessageRecord) &&
              every_field_written(kAssistantThread));

constexpr Declaration kAssistantDeclarations[] = {
    record("RankAlert", kRankAlert),
    enumeration("AssistantScope", quor_core::kAssistantScopeNames),
    enumeration("MessageRole", kMessageRole),
    enumeration("AssistantChangeStatus", kAssistantChangeStatusNames),
    record("AssistantChange", kAssistantChange),
    record("AssistantMessage", kAssistantMessageRecord),
    record("AssistantThread", kAssistantThread),
};

}  // namespace

std::span<const Declaration> assistant_declarations() {
  return kAssistantDeclarations;
}

// Returns nlohmann::json, whose objects keep keys sorted, so the alert's keys do not follow the
// table order.
nlohmann::json to_value(const storage::repos::RankAlert& alert) {
  return write_fields(kRankAlert, &alert);
}

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<ChangeStatus>) {
  return kAssistantChangeStatusNames;
}

// The template body exists only in this file, so other files can use it only for the two Json
// types instantiated below; any other type would fail to link.
template <typename Json>
Json to_value(const AssistantThread& thread) {
  return written_as<Json>(kAssistantThread, &thread);
}

template nlohmann::json to_value<nlohmann::json>(const AssistantThread&);
template nlohmann::ordered_json to_value<nlohmann::ordered_json>(const AssistantThread&);

}  // namespace engine::api
