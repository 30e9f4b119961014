#pragma once

// The assistant conversations of a project, one per scope. Message order
// within a conversation is id order.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/choices.h"
#include "quor-core/time.h"
#include "storage/connection.h"
#include "storage/enum_column.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage::repos {

enum class ChatRole : std::uint8_t { User, Assistant, System };

struct ChatMessage {
  std::int64_t id = 0;
  std::int64_t project_id = 0;
  quor_core::AssistantScope scope = quor_core::AssistantScope::Keywords;
  ChatRole role = ChatRole::User;
  std::string content;
  // Compact JSON text of an answer's proposed changes; absent for plain messages.
  std::optional<std::string> actions;
  quor_core::TimePoint created_at;
};

// The newest messages a limited read returns.
inline constexpr std::int64_t kRecentChatMessages = 20;

std::expected<ChatMessage, StorageError> map_chat_message_row(const Row& row);

// The conversation oldest first; with `limited`, only its newest
// kRecentChatMessages.
std::expected<std::vector<ChatMessage>, StorageError> recent_chat_messages(
    Connection& conn, std::int64_t project_id, quor_core::AssistantScope scope, bool limited);
// Stores the content as given. Invalid "chat message is empty" when there are
// no actions and the content is blank.
std::expected<ChatMessage, StorageError> insert_chat_message(
    Connection& conn, std::int64_t project_id, quor_core::AssistantScope scope, ChatRole role,
    std::string_view content, const std::optional<nlohmann::json>& actions,
    quor_core::TimePoint now);

// The message when it belongs to the project, else nothing.
std::expected<std::optional<ChatMessage>, StorageError> find_project_chat_message(
    Connection& conn, std::int64_t project_id, std::int64_t message_id);
// Replaces the message's actions text; an id without a row changes nothing.
std::expected<void, StorageError> update_chat_message_actions(Connection& conn,
                                                              std::int64_t message_id,
                                                              std::string_view actions);
// The project's messages of one scope, or of every scope without one.
std::expected<void, StorageError> delete_chat_messages(
    Connection& conn, std::int64_t project_id, std::optional<quor_core::AssistantScope> scope);

}  // namespace storage::repos

namespace storage {

template <>
struct EnumColumn<quor_core::AssistantScope>
    : NamedEnum<EnumColumn<quor_core::AssistantScope>, quor_core::AssistantScope> {
  static constexpr std::string_view kName = "ChatScope";
  static constexpr auto kTexts = quor_core::kAssistantScopeNames;
};

template <>
struct EnumColumn<repos::ChatRole> : NamedEnum<EnumColumn<repos::ChatRole>, repos::ChatRole> {
  static constexpr std::string_view kName = "ChatRole";
  static constexpr std::array<std::string_view, 3> kTexts = {"user", "assistant", "system"};
};

}  // namespace storage
