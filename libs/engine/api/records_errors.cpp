// AI clients, feedback and errors.
#include "engine/api/action_enums.h"
#include "engine/api/declaration_groups.h"
#include "engine/base/api_error.h"

namespace engine::api {
namespace {

constexpr Field kMcpClientStatus[] = {
    {"id", "McpClientId"},
    {"name", "string"},
    {"detected", "boolean"},
    {"installed", "boolean"},
    {"stale",
     "boolean",
     kRequired,
     {" Installed, but pointing at a moved / reinstalled / missing bridge:",
      " `mcp.install` again to update it."}},
    {"problem",
     "string",
     kOptional,
     {" Why the bridge cannot be added here: the configuration path is a",
      " folder or cannot be read."}},
};

constexpr Field kFeedback[] = {
    {"kind", "FeedbackKind"},
    {"message", "string"},
    {"email", "string | null"},
    {"screenshot", "string | null", kRequired, {" Data URL / base64 PNG."}},
};

constexpr std::string_view kErrorAction[] = {"setup_ai", "connect_console", "replace_key"};

constexpr Field kApiError[] = {
    {"code", "ErrorCode"},
    {"message", "string"},
    {"action", "ErrorAction", kOptional},
    {"aiKind", "AiErrorKind", kOptional, {" What kind of AI failure an \"ai_error\" is."}},
};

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

}  // namespace engine::api
