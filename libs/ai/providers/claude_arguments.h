#pragma once

// What Claude Code is told: the switches its help text shows it knows, and
// the argument list of one non-interactive run with every tool switched off.
#include <expected>
#include <filesystem>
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
  bool system_prompt_file = false;

  static ClaudeCapabilities from_help(std::string_view help);
};

// The agent is never started where its tools cannot be switched off, nor
// where the help text could not be read.
std::expected<void, AiError> ensure_claude_can_run_without_tools(const ClaudeCapabilities& caps);

// The file in the run's private folder that carries the system text.
inline constexpr std::string_view kClaudeSystemPromptFile = "system-prompt.txt";

// The arguments in their fixed order, for a run in `dir`. No text of the
// request is an argument (any user of the computer may read a process's
// arguments): the system text goes in kClaudeSystemPromptFile where the
// agent reads one, else at the head of the input (claude_input).
std::vector<std::string> claude_arguments(const ClaudeCapabilities& caps,
                                          const CompletionRequest& request,
                                          const std::filesystem::path& dir,
                                          const std::optional<std::string>& model,
                                          const std::optional<std::string>& effort);

// The standard input: the prompt, with the system text before it when the
// agent reads no system prompt file.
std::string claude_input(const ClaudeCapabilities& caps, const CompletionRequest& request);

}  // namespace ai::providers
