#pragma once

// The one error shape of every engine command, read command and bridge
// method: a snake_case code, a sentence for the user and, sometimes, a hint
// where the user can fix the problem. Each component keeps its own error
// kinds; they become an ApiError at the command boundary through the
// converters below.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/error.h"
#include "storage/error.h"

namespace engine {

// Where the page sends the user to fix the failure.
enum class ErrorAction : std::uint8_t {
  SetupAi,         // no usable AI provider
  ConnectConsole,  // a developer-console account is needed
  ReplaceKey,      // credentials were refused or lack permission
};

// "setup_ai", "connect_console", "replace_key".
std::string_view to_text(ErrorAction action);

struct ApiError {
  ApiError(std::string code, std::string message, std::optional<ErrorAction> action = std::nullopt)
      : code(std::move(code)), message(std::move(message)), action(action) {}

  static ApiError invalid_input(std::string message);

  // Constraint violations and explicit conflicts become "conflict", missing
  // rows "not_found", explicit invalid values "invalid_input"; every other
  // kind is "storage_error" and is logged as "storage failure".
  static ApiError from_storage(const storage::StorageError& error);

  // A JSON reading or writing failure: "invalid_input" with the reader's
  // text, followed by " at line L column C" when the error has a position.
  static ApiError from_json(const quor_core::json::JsonError& error);

  friend bool operator==(const ApiError&, const ApiError&) = default;

  std::string code;
  std::string message;
  std::optional<ErrorAction> action;
};

// {"code", "message"} and "action" only when a hint is set.
nlohmann::json to_json(const ApiError& error);

}  // namespace engine
