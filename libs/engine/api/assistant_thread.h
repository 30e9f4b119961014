#pragma once

// The assistant thread of one project and scope as the page and the bridge
// read it, written from the field tables of records_assistant.cpp: keys by
// byte for the bridge, in declared order for the page.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/choices.h"
#include "quor-core/json/record.h"

namespace engine::api {

// Named by kAssistantChangeStatusNames (record_enums.h).
enum class ChangeStatus : std::uint8_t { Proposed, Applied, Dismissed, Failed };

struct AssistantChange {
  std::string id;
  std::string label;
  ChangeStatus status = ChangeStatus::Proposed;
  bool applied = false;                 // status is "applied"
  std::optional<std::string> reason{};  // why a failed change was not applied
};

struct AssistantMessage {
  std::string id;
  bool from_assistant = false;  // role "assistant", else "user"
  std::string text;
  std::string at;  // RFC 3339 UTC, whole seconds
  std::vector<std::string> keywords;
  std::vector<AssistantChange> changes;
  bool pending = false;  // only the page's own messages wait for a reply
};

struct AssistantThread {
  std::string project_id;
  quor_core::AssistantScope scope = quor_core::AssistantScope::Keywords;
  std::vector<AssistantMessage> messages;
};

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<ChangeStatus>);

// nlohmann::json (keys by byte) or nlohmann::ordered_json (declared order).
template <typename Json = nlohmann::json>
Json to_value(const AssistantThread& thread);

}  // namespace engine::api
