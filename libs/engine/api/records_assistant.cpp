// Stored rank alerts and the assistant thread.
#include <nlohmann/json.hpp>

#include "engine/api/declaration_groups.h"
#include "engine/api/rank_alerts.h"
#include "engine/api/record_fields.h"
#include "quor-core/choices.h"
#include "storage/repos/rank_alerts.h"

namespace engine::api {
namespace {

using RA = storage::repos::RankAlert;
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

constexpr std::string_view kMessageRole[] = {"user", "assistant"};
constexpr std::string_view kAssistantChangeStatus[] = {"proposed", "applied", "dismissed",
                                                       "failed"};

constexpr Field kAssistantChange[] = {
    {"id", "string"},
    {"label", "string"},
    {"applied", "boolean", kRequired, {" `status == \"applied\"` (kept for older UIs)."}},
    {"status", "AssistantChangeStatus"},
    {"reason",
     "string",
     kOptional,
     {" Why a \"failed\" change could not be applied, in the engine's words."}},
};

constexpr Field kAssistantMessageRecord[] = {
    {"id", "string"},       {"role", "MessageRole"},       {"text", "string"},
    {"at", "string"},       {"keywords", "Array<string>"}, {"changes", "Array<AssistantChange>"},
    {"pending", "boolean"},
};

constexpr Field kAssistantThread[] = {
    {"projectId", "string"},
    {"scope", "AssistantScope"},
    {"messages", "Array<AssistantMessage>"},
};

constexpr Declaration kAssistantDeclarations[] = {
    record("RankAlert", kRankAlert),
    enumeration("AssistantScope", quor_core::kAssistantScopeNames),
    enumeration("MessageRole", kMessageRole),
    enumeration("AssistantChangeStatus", kAssistantChangeStatus),
    record("AssistantChange", kAssistantChange),
    record("AssistantMessage", kAssistantMessageRecord),
    record("AssistantThread", kAssistantThread),
};

}  // namespace

std::span<const Declaration> assistant_declarations() {
  return kAssistantDeclarations;
}

nlohmann::json to_value(const storage::repos::RankAlert& alert) {
  return write_fields(kRankAlert, &alert);
}

}  // namespace engine::api
