/*
 * Turns the stored chat messages of one project and scope into the assistant thread record.
 * get_assistant parses the id and reads the messages in one database call. It passes each message
 * through assistant_message_from_chat, which drops system messages and decodes the stored actions
 * into keywords and change entries.
 */
#include "engine/views/assistant_thread.h"

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "quor-core/time.h"

namespace engine::views {

namespace assistant = workflows::assistant;
namespace repos = storage::repos;

std::optional<AssistantMessage> assistant_message_from_chat(const repos::ChatMessage& message) {
  if (message.role == repos::ChatRole::System) return std::nullopt;
  AssistantMessage out{.id = std::to_string(message.id),
                       .from_assistant = message.role == repos::ChatRole::Assistant,
                       .text = message.content,
                       .at = quor_core::rfc3339_seconds(message.created_at),
                       .keywords = {},
                       .changes = {}};
  std::optional<assistant::Stored> stored;
  // A message with no actions, or with actions that do not decode, keeps empty keywords and
  // changes.
  if (message.actions) stored = assistant::decode_stored_changes(*message.actions);
  if (stored) {
    out.keywords = std::move(stored->keywords);
    for (assistant::StoredChange& change : stored->changes) {
      // A stored status wins. Without one, the applied flag picks the status: for example,
      // applied=false with no status gives Failed.
      const assistant::ChangeStatus status = change.status.value_or(
          change.applied ? assistant::ChangeStatus::Applied : assistant::ChangeStatus::Failed);
      // applied is recomputed from the chosen status, so it follows a stored status even where
      // that disagrees with the stored flag.
      out.changes.push_back({.id = std::move(change.id),
                             .label = std::move(change.label),
                             .status = status,
                             .applied = status == assistant::ChangeStatus::Applied,
                             .reason = std::move(change.reason)});
    }
  }
  return out;
}

std::expected<AssistantThread, ApiError> get_assistant(const Engine& engine,
                                                       std::string_view project_id,
                                                       quor_core::AssistantScope scope) {
  const std::int64_t id = TRY(parse_id_arg("project", project_id));
  const auto messages = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    // limited=false is passed, so the repo is asked for the messages without its limit.
    return repos::recent_chat_messages(conn, id, scope, /*limited=*/false);
  }));
  AssistantThread thread{.project_id = std::to_string(id), .scope = scope, .messages = {}};
  for (const repos::ChatMessage& message : messages) {
    // Only messages that convert are kept, so system messages leave no entries in the thread.
    if (auto shown = assistant_message_from_chat(message))
      thread.messages.push_back(std::move(*shown));
  }
  return thread;
}

}  // namespace engine::views
