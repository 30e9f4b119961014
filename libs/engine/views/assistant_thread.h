#pragma once

// The assistant thread of one project and scope as the page and the bridge
// read it: the messages oldest first, each reply with its keyword phrases
// and the id, label and status of its changes (never their actions).
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/workflows/assistant/changes.h"
#include "storage/repos/chat_messages.h"

namespace engine::views {

struct AssistantChange {
  std::string id;
  std::string label;
  workflows::assistant::ChangeStatus status = workflows::assistant::ChangeStatus::Proposed;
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
};

struct AssistantThread {
  std::string project_id;
  quor_core::AssistantScope scope = quor_core::AssistantScope::Keywords;
  std::vector<AssistantMessage> messages;
};

// Nothing for a system message. An unreadable record leaves the message
// without keywords and changes; a change without a status shows "applied"
// or "failed" by its flag.
std::optional<AssistantMessage> assistant_message_from_chat(
    const storage::repos::ChatMessage& message);

// The project is not looked up: an unknown id reads as an empty thread.
std::expected<AssistantThread, ApiError> get_assistant(const Engine& engine,
                                                       std::string_view project_id,
                                                       quor_core::AssistantScope scope);

// The bridge's value (keys in byte order) and the page's (declared order).
template <typename Json = nlohmann::json>
Json to_value(const AssistantThread& thread);

}  // namespace engine::views
