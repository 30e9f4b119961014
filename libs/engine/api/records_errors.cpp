// AI clients, feedback and errors.
#include "engine/api/declaration_groups.h"
#include "engine/base/api_error.h"

namespace engine::api {
namespace {

constexpr std::string_view kMcpClientId[] = {"claude_code", "codex",          "opencode",
                                             "cursor",      "claude_desktop", "windsurf"};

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
};

constexpr std::string_view kFeedbackKind[] = {"bug", "idea"};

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
    enumeration("McpClientId", kMcpClientId),      record("McpClientStatus", kMcpClientStatus),
    enumeration("FeedbackKind", kFeedbackKind),    record("Feedback", kFeedback),
    enumeration("ErrorAction", kErrorAction),      enumeration("ErrorCode", kErrorCodeTexts),
    enumeration("AiErrorKind", kAiErrorKindTexts), record("ApiError", kApiError),
};

}  // namespace

std::span<const Declaration> error_declarations() {
  return kErrorsDeclarations;
}

}  // namespace engine::api
