// Stored rank alerts and the assistant thread.
#include "engine/api/declaration_groups.h"
#include "quor-core/choices.h"

namespace engine::api {
namespace {

constexpr Field kRankAlert[] = {
    {"id", "string"},          {"projectId", "string"}, {"keyword", "string"}, {"market", "string"},
    {"from", "number | null"}, {"to", "number | null"}, {"at", "string"},      {"read", "boolean"},
};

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

}  // namespace engine::api
