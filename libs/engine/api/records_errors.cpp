// AI clients, feedback and errors.
#include <nlohmann/json.hpp>

#include "engine/api/action_enums.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/mcp_client_status.h"
#include "engine/api/record_fields.h"
#include "engine/base/api_error.h"

namespace engine::api {
namespace {

using McpStatus = McpClientStatus;
// id is typed by McpClientId, taken from kMcpClientIdNames; problem is marked kOptional, unlike
// the other entries.
constexpr Field kMcpClientStatus[] = {
    written_field<&McpStatus::id>("id", "McpClientId"),
    written_field<&McpStatus::name>("name", "string"),
    written_field<&McpStatus::detected>("detected", "boolean"),
    written_field<&McpStatus::installed>("installed", "boolean"),
    written_field<&McpStatus::stale>(
        "stale", "boolean", kRequired,
        {" Installed, but pointing at a moved / reinstalled / missing bridge:",
         " `mcp.install` again to update it."}),
    written_field<&McpStatus::problem>(
        "problem", "string", kOptional,
        {" Why the bridge cannot be added here: the configuration path is a",
         " folder or cannot be read."}),
};
static_assert(every_field_written(kMcpClientStatus));

// Key and type only, with no members, so Feedback is declared here but written by nothing in this
// file.
constexpr Field kFeedback[] = {
    {"kind", "FeedbackKind"},
    {"message", "string"},
    {"email", "string | null"},
    {"screenshot", "string | null", kRequired, {" Data URL / base64 PNG."}},
};

// Used here only to declare ErrorAction, the type of the action key in ApiError.
constexpr std::string_view kErrorAction[] = {"setup_ai", "connect_console", "replace_key"};

// action and aiKind are marked kOptional, while code and message are not. The error codes and AI
// failure kinds take their names from kErrorCodeTexts and kAiErrorKindTexts.
constexpr Field kApiError[] = {
    {"code", "ErrorCode"},
    {"message", "string"},
    {"action", "ErrorAction", kOptional},
    {"aiKind", "AiErrorKind", kOptional, {" What kind of AI failure an \"ai_error\" is."}},
};

// Each enumeration is listed ahead of the record that names it.
constexpr Declaration kErrorsDeclarations[] = {
    enumeration("McpClientId", kMcpClientIdNames),   record("McpClientStatus", kMcpClientStatus),
    enumeration("FeedbackKind", kFeedbackKindNames), record("Feedback", kFeedback),
    enumeration("ErrorAction", kErrorAction),        enumeration("ErrorCode", kErrorCodeTexts),
    enumeration("AiErrorKind", kAiErrorKindTexts),   record("ApiError", kApiError),
};

}  // namespace

std::span<const Declaration> error_declarations() {
  return kErrorsDeclarations;
}

// ordered_json keeps the keys in kMcpClientStatus order.
nlohmann::ordered_json to_value(const McpClientStatus& status) {
  return write_fields_in_order(kMcpClientStatus, &status);
}

}  // namespace engine::api
