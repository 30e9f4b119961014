#pragma once

// What Claude Code is told: the switches its help text shows it knows, and
// the argument list of one non-interactive run with every tool switched off.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/completion.h"
#include "ai/error.h"

namespace ai::providers {

// Each flag is set when the switch's exact spelling occurs in the help text.
struct ClaudeCapabilities {
  bool print = false;
  bool json_schema = false;
  bool effort = false;
  bool tools_list = false;
  bool tool_deny_list = false;
  bool no_session_persistence = false;
  bool safe_mode = false;
  bool strict_mcp_config = false;
  bool no_slash_commands = false;
  bool dont_ask = false;

  static ClaudeCapabilities from_help(std::string_view help);
};

// The agent is never started where its tools cannot be switched off, nor
// where the help text could not be read.
std::expected<void, AiError> ensure_claude_can_run_without_tools(const ClaudeCapabilities& caps);

// The arguments in their fixed order; the prompt goes to standard input.
std::vector<std::string> claude_arguments(const ClaudeCapabilities& caps,
                                          const CompletionRequest& request,
                                          const std::optional<std::string>& model,
                                          const std::optional<std::string>& effort);

}  // namespace ai::providers
