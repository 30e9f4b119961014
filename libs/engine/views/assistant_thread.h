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

#include "engine/api/assistant_thread.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/workflows/assistant/changes.h"
#include "storage/repos/chat_messages.h"

namespace engine::views {

using api::AssistantChange;
using api::AssistantMessage;
using api::AssistantThread;
using api::to_value;

// Nothing for a system message. An unreadable record leaves the message
// without keywords and changes; a change without a status shows "applied"
// or "failed" by its flag.
std::optional<AssistantMessage> assistant_message_from_chat(
    const storage::repos::ChatMessage& message);

// The project is not looked up: an unknown id reads as an empty thread.
std::expected<AssistantThread, ApiError> get_assistant(const Engine& engine,
                                                       std::string_view project_id,
                                                       quor_core::AssistantScope scope);

}  // namespace engine::views
