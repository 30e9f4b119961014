#pragma once

// Carrying out or setting aside the changes of one assistant message, and
// emptying a project's assistant chat. An applied change runs the ordinary
// actions it stands for, as if the user had sent them; only the kinds a
// change can stand for are ever run from here.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/action.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/workflows/assistant/changes.h"

namespace engine::workflows::assistant {

// Runs one ordinary action and waits for it (the dispatcher, in the program).
using RunAction = std::function<std::expected<void, ApiError>(api::Action)>;

// The label of a change and the actions that carry it out, in order.
struct Resolution {
  std::string label;
  std::vector<api::Action> actions;
};

// Keyword look-ups normalise the text and compare ignoring case; a keyword
// the project lacks adds no action.
std::expected<Resolution, ApiError> resolve_assistant_action(const Engine& engine,
                                                             std::int64_t project_id,
                                                             const AssistantAction& action);

// The kinds a change may run: keyword and phrase edits, markets, a rank
// check and an option edit. Never a publish, an import or another change.
bool assistant_may_run(const api::Action& action);

// The change after the attempt: "applied" when it resolved to at least one
// action and every one succeeded, else "failed". Never fails itself.
StoredChange apply_assistant_change(const Engine& engine, std::int64_t project_id,
                                    StoredChange change, const RunAction& run);

// assistant.apply and assistant.dismiss: under one process-wide lock, the
// message's record is read, the selected proposed changes carried out (or
// dismissed) one after the other, and the record written back. Without ids
// every change is selected. Returns the project.
std::expected<std::int64_t, ApiError> apply_assistant_changes(
    const Engine& engine, std::string_view project_id, std::string_view message_id,
    const std::optional<std::vector<std::string>>& ids, const RunAction& run);
std::expected<std::int64_t, ApiError> dismiss_assistant_changes(
    const Engine& engine, std::string_view project_id, std::string_view message_id,
    const std::optional<std::vector<std::string>>& ids);

// Deletes the messages of both threads of the project.
std::expected<std::int64_t, ApiError> clear_assistant_thread(const Engine& engine,
                                                             std::string_view project_id);

}  // namespace engine::workflows::assistant
