/*
 * Stores and reads a project's chat messages, each with a scope, role, text and optional actions
 * JSON. Every read selects the columns of kSelectChat and maps them with map_chat_message_row, so
 * the two must keep the same column order. An insert refuses a message with neither actions nor
 * any non-white-space text, then reads the new row back by its rowid.
 */
#include "storage/repos/chat_messages.h"

#include <nlohmann/json.hpp>

#include "quor-core/try.h"
#include "storage/json_column.h"
#include "storage/own/sql_access.h"
#include "storage/sql_text.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

// Column order here is the index order map_chat_message_row reads, so changing one means changing
// the other.
constexpr std::string_view kSelectChat =
    "SELECT id, project_id, scope, role, content, actions, created_at FROM chat_messages";

// No actions becomes a NULL column; otherwise the JSON becomes its stored text, and a failure
// there fails the insert before anything is written.
std::expected<std::optional<std::string>, StorageError> actions_text(
    const std::optional<nlohmann::json>& actions) {
  if (!actions) return std::nullopt;
  return json_column_text(*actions);
}

}  // namespace

std::expected<ChatMessage, StorageError> map_chat_message_row(const Row& row) {
  ChatMessage m;
  m.id = TRY(row.get<std::int64_t>(0));
  m.project_id = TRY(row.get<std::int64_t>(1));
  m.scope = TRY(row.get<quor_core::AssistantScope>(2));
  m.role = TRY(row.get<ChatRole>(3));
  m.content = TRY(row.get<std::string>(4));
  m.actions = TRY(read_json_column<std::optional<std::string>>(row, 5));
  m.created_at = TRY(row.get<quor_core::TimePoint>(6));
  return m;
}

std::expected<std::vector<ChatMessage>, StorageError> recent_chat_messages(
    Connection& conn, std::int64_t project_id, quor_core::AssistantScope scope, bool limited) {
  // The newest rows by descending id, put back in ascending order; a
  // negative LIMIT is no limit.
  static const std::string sql =
      "SELECT * FROM (" +
      sql_text(kSelectChat, "WHERE project_id = ?1 AND scope = ?2 ORDER BY id DESC LIMIT ?3") +
      ") ORDER BY id";
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  // When limited, at most kRecentChatMessages of the newest messages come back; otherwise -1 lifts
  // the limit and every message of the scope comes back, still oldest first.
  return stmt.query_all(map_chat_message_row, project_id, scope,
                        limited ? kRecentChatMessages : std::int64_t{-1});
}

std::expected<ChatMessage, StorageError> insert_chat_message(
    Connection& conn, std::int64_t project_id, quor_core::AssistantScope scope, ChatRole role,
    std::string_view content, const std::optional<nlohmann::json>& actions,
    quor_core::TimePoint now) {
  // A message with actions may have blank content; content of "  \n" without actions is refused.
  if (!actions && trim_white_space(content).empty()) {
    return std::unexpected(StorageError::invalid("chat message is empty"));
  }
  const auto actions_json = TRY(actions_text(actions));
  TRY(sql_of(conn).execute(
      "INSERT INTO chat_messages (project_id, scope, role, content, actions, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
      project_id, scope, role, content, actions_json, now));
  // Read right after the insert on the same connection, so it names the row just written.
  const std::int64_t id = conn.last_insert_rowid();
  return found_or_not_found(
      TRY(sql_of(conn).query_one(sql_text(kSelectChat, "WHERE id = ?1"), map_chat_message_row, id)),
      "chat message", id);
}

std::expected<std::optional<ChatMessage>, StorageError> find_project_chat_message(
    Connection& conn, std::int64_t project_id, std::int64_t message_id) {
  // Matching on project_id as well means an id belonging to another project finds nothing.
  return sql_of(conn).query_one(sql_text(kSelectChat, "WHERE id = ?1 AND project_id = ?2"),
                                map_chat_message_row, message_id, project_id);
}

std::expected<void, StorageError> update_chat_message_actions(Connection& conn,
                                                              std::int64_t message_id,
                                                              std::string_view actions) {
  // An id that matches no row updates nothing and still succeeds.
  TRY(sql_of(conn).execute("UPDATE chat_messages SET actions = ?1 WHERE id = ?2", actions,
                           message_id));
  return {};
}

std::expected<void, StorageError> delete_chat_messages(
    Connection& conn, std::int64_t project_id, std::optional<quor_core::AssistantScope> scope) {
  // A null scope makes ?2 IS NULL true, so every message of the project is deleted; otherwise only
  // those of that scope.
  TRY(sql_of(conn).execute(
      "DELETE FROM chat_messages WHERE project_id = ?1 AND (?2 IS NULL OR scope = ?2)", project_id,
      scope));
  return {};
}

}  // namespace storage::repos
