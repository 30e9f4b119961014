/*
 * Holds the text forms of error codes and hints, the plain ApiError builders, the storage and JSON
 * converters, and the JSON form sent to the page.
 */
#include "engine/base/api_error.h"

#include <ostream>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "quor-core/log.h"

namespace engine {

std::string_view to_text(ErrorAction action) {
  switch (action) {
    case ErrorAction::SetupAi:
      return "setup_ai";
    case ErrorAction::ConnectConsole:
      return "connect_console";
    case ErrorAction::ReplaceKey:
      return "replace_key";
  }
  // Reached only for a value outside the enum, for which the first hint's text is given.
  return "setup_ai";
}

std::string_view to_text(ErrorCode code) {
  return kErrorCodeTexts[static_cast<std::size_t>(code)];
}

std::ostream& operator<<(std::ostream& out, ErrorCode code) {
  return out << to_text(code);
}

ApiError ApiError::invalid_input(std::string message) {
  return ApiError(ErrorCode::InvalidInput, std::move(message));
}

ApiError ApiError::not_found(std::string_view what, std::string_view id) {
  return ApiError(ErrorCode::NotFound, fmt::format("{} {} not found", what, id));
}

ApiError ApiError::from_storage(const storage::StorageError& error) {
  using storage::StorageError;
  // The explicit Conflict and Invalid kinds come before the general constraint check, so their own
  // text is kept rather than the generic message.
  if (const auto* conflict = error.as<StorageError::Conflict>()) {
    return ApiError(ErrorCode::Conflict, conflict->text);
  }
  if (const auto* invalid = error.as<StorageError::Invalid>()) {
    return invalid_input(invalid->text);
  }
  if (error.is_constraint_violation()) return ApiError(ErrorCode::Conflict, error.message());
  if (error.is<StorageError::NotFound>()) return ApiError(ErrorCode::NotFound, error.message());
  // The message is taken once, so the log and the returned error carry the same text; it is then
  // moved into the error.
  std::string message = error.message();
  quor_core::log::error("engine::api::error", "storage failure", {{"error", message}});
  return ApiError(ErrorCode::StorageError, std::move(message));
}

ApiError ApiError::from_json(const quor_core::json::JsonError& error) {
  return invalid_input(error.message());
}

nlohmann::json to_json(const ApiError& error) {
  // action and aiKind are added only when set, so an error without them has just these two keys.
  nlohmann::json json = {{"code", to_text(error.code)}, {"message", error.message}};
  if (error.action) json["action"] = to_text(*error.action);
  if (error.ai_kind) json["aiKind"] = to_text(*error.ai_kind);
  return json;
}

}  // namespace engine
