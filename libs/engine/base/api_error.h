#pragma once

// The one error shape of every engine command, read command and bridge
// method: a code, a sentence for the user and, sometimes, a hint where the
// user can fix the problem. Each component keeps its own error kinds; they
// become an ApiError at the command boundary through the converters below.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/error.h"
#include "storage/error.h"

namespace ai {
class AiError;
enum class AiErrorKind : std::uint8_t;
}  // namespace ai

namespace popularity {
class PopularityError;
}

namespace engine {

// What went wrong, for the code that decides what to do next. A code is
// text only where an error is written out (JSON, log fields); a new code
// is a new value here, so a misspelt one does not compile, with its text
// at the same place in kErrorCodeTexts (the count check below names the
// last value).
enum class ErrorCode : std::uint8_t {
  InvalidInput,
  NotFound,
  Conflict,
  StorageError,
  Internal,
  Cancelled,
  Unsupported,
  Unauthorized,
  RateLimited,
  StoreError,
  NetworkError,
  SecretStorageError,
  AiNotConfigured,
  AiError,
  ConsoleError,
  DeliveryFailed,
  PopularityError,      // a popularity source failed or refused the credentials
  PathNotAllowed,       // an agent named a file it may not use
  ConsoleNotConnected,  // no developer-console account, or its credentials are gone
  NotApproved,          // the user did not approve an agent's publish
  ServerError,          // the vendor's service refused a request of the host
  UpdateFailed,         // the self-update could not check or install
  // The page called a command that this program does not offer it: no such
  // name, or one the calling page may not call. Only the window's own layer
  // answers it (webview/page_call.h); the bridge's unknown method stays
  // not_found.
  UnknownCommand,
};

// The snake_case wire texts in the order of ErrorCode's values; the API
// declaration writes them as the union ErrorCode.
inline constexpr std::string_view kErrorCodeTexts[] = {
    "invalid_input",         "not_found",        "conflict",
    "storage_error",         "internal",         "cancelled",
    "unsupported",           "unauthorized",     "rate_limited",
    "store_error",           "network_error",    "secret_store_error",
    "ai_not_configured",     "ai_error",         "console_error",
    "delivery_failed",       "popularity_error", "path_not_allowed",
    "console_not_connected", "not_approved",     "server_error",
    "update_failed",         "unknown_command",
};
static_assert(std::size(kErrorCodeTexts) ==
              static_cast<std::size_t>(ErrorCode::UnknownCommand) + 1);

// "invalid_input", "not_found", ...
std::string_view to_text(ErrorCode code);

// The snake_case wire texts of an AI failure's kind (ai::AiErrorKind), in
// the order of its values: "not_installed", "model_unavailable", ... The
// page tells the fixes of an AI error apart by them.
inline constexpr std::string_view kAiErrorKindTexts[] = {
    "not_installed", "not_signed_in",     "rate_limited",    "timed_out", "invalid_output",
    "empty_answer",  "model_unavailable", "update_required", "failed",    "cancelled",
};

std::string_view to_text(ai::AiErrorKind kind);

// The wire text, so test failures name the code.
std::ostream& operator<<(std::ostream& out, ErrorCode code);

// Where the page sends the user to fix the failure.
enum class ErrorAction : std::uint8_t {
  SetupAi,         // no usable AI provider
  ConnectConsole,  // a developer-console account is needed
  ReplaceKey,      // credentials were refused or lack permission
};

// "setup_ai", "connect_console", "replace_key".
std::string_view to_text(ErrorAction action);

struct ApiError {
  ApiError(ErrorCode code, std::string message, std::optional<ErrorAction> action = std::nullopt)
      : code(code), message(std::move(message)), action(action) {}

  static ApiError invalid_input(std::string message);

  // not_found "{what} {id} not found", the id as the caller sent it:
  // "option opt-9 not found".
  static ApiError not_found(std::string_view what, std::string_view id);

  // Constraint violations and explicit conflicts become "conflict", missing
  // rows "not_found", explicit invalid values "invalid_input"; every other
  // kind is "storage_error" and is logged as "storage failure".
  static ApiError from_storage(const storage::StorageError& error);

  // A JSON reading or writing failure: "invalid_input" with the reader's
  // text, followed by " at line L column C" when the error has a position.
  static ApiError from_json(const quor_core::json::JsonError& error);

  // A stopped AI call is "cancelled" with "stopped"; any other failure is
  // "ai_error" with the error's sentence and its kind, and the hint setup_ai
  // where the user can fix it in the AI settings (install, sign in, model,
  // update).
  static ApiError from_ai(const ai::AiError& error);

  // A popularity source's failure with its own text: "rate_limited",
  // "invalid_input" and "unsupported" for those kinds, "popularity_error"
  // for every other.
  static ApiError from_popularity(const popularity::PopularityError& error);

  bool is(ErrorCode other) const { return code == other; }

  friend bool operator==(const ApiError&, const ApiError&) = default;

  ErrorCode code;
  std::string message;
  std::optional<ErrorAction> action;
  // What kind of AI failure an "ai_error" is; none for any other error.
  std::optional<ai::AiErrorKind> ai_kind;
};

// {"code", "message"}, "action" only when a hint is set and "aiKind" only
// for an AI failure.
nlohmann::json to_json(const ApiError& error);

}  // namespace engine
