/*
 * Reads which switches a Claude Code build offers from its help text, refuses to run a build whose
 * help could not be read or whose tools cannot be switched off, and builds the arguments and
 * standard input of one run. from_help fills ClaudeCapabilities and
 * ensure_claude_can_run_without_tools checks it. claude_arguments and claude_input then read the
 * same system_prompt_file flag, so the system text goes either to the file named in the arguments
 * or to the head of the input, never to both.
 */
#include "ai/providers/claude_arguments.h"

#include "ai/cli/request_text.h"
#include "quor-core/text/utf8.h"

namespace ai::providers {
namespace {

// Passed with --disallowedTools when the agent knows that switch, on top of the empty --tools list
// where that switch exists too.
constexpr std::string_view kDeniedTools =
    "Bash,Edit,Write,MultiEdit,NotebookEdit,WebFetch,WebSearch,Task,Read,Glob,Grep";
// An MCP configuration with no servers, given only together with --strict-mcp-config.
constexpr std::string_view kNoToolServers = R"({"mcpServers":{}})";
// The system prompt of a version that reads none from a file: it replaces
// the agent's own, and the request's system text heads the input.
constexpr std::string_view kInstructionsInInput =
    "Follow the instructions at the start of the input and answer as they ask.";

}  // namespace

ClaudeCapabilities ClaudeCapabilities::from_help(std::string_view help) {
  // Plain substring search: a flag is set even when the text occurs in prose rather than as a
  // switch.
  auto has = [help](std::string_view text) { return help.find(text) != std::string_view::npos; };
  return ClaudeCapabilities{
      .print = has("--print"),
      .json_schema = has("--json-schema"),
      .effort = has("--effort"),
      // The blank keeps longer switches that start with "--tools" out.
      .tools_list = has("--tools "),
      .tool_deny_list = has("--disallowedTools") || has("--disallowed-tools"),
      .no_session_persistence = has("--no-session-persistence"),
      .safe_mode = has("--safe-mode"),
      .strict_mcp_config = has("--strict-mcp-config"),
      .no_slash_commands = has("--disable-slash-commands"),
      .dont_ask = has("dontAsk"),
      .system_prompt_file = has("--system-prompt-file"),
  };
}

std::expected<void, AiError> ensure_claude_can_run_without_tools(const ClaudeCapabilities& caps) {
  // Without --print in the help, a failed probe and an unknown version look alike, so both are
  // refused.
  if (!caps.print) {
    return std::unexpected(AiError(
        "could not verify the Claude Code CLI's capabilities (the `--help` probe failed or "
        "returned unexpected output), so it will not be run without tools; update Claude Code "
        "or choose another provider",
        AiProviderId::ClaudeCode, AiErrorKind::Failed));
  }
  // Either switch alone is enough; claude_arguments adds each one that is present.
  if (!caps.tools_list && !caps.tool_deny_list) {
    return std::unexpected(
        AiError("this Claude Code version cannot be run without tools (no `--tools` or "
                "`--disallowedTools`); update Claude Code or choose another provider",
                AiProviderId::ClaudeCode, AiErrorKind::Failed));
  }
  return {};
}

std::vector<std::string> claude_arguments(const ClaudeCapabilities& caps,
                                          const CompletionRequest& request,
                                          const std::filesystem::path& dir,
                                          const std::optional<std::string>& model,
                                          const std::optional<std::string>& effort) {
  // These three always come first and in this order; every later switch is added only where caps
  // shows the agent knows it, except the model.
  std::vector<std::string> args = {"-p", "--output-format", "json"};
  // Only the file's path is an argument here; complete writes the file into the same folder before
  // the run.
  if (caps.system_prompt_file) {
    args.insert(args.end(), {"--system-prompt-file",
                             quor_core::utf8::to_lossy((dir / kClaudeSystemPromptFile).string())});
  } else {
    args.insert(args.end(), {"--system-prompt", std::string(kInstructionsInInput)});
  }
  // Adds all of `items` or nothing, so a switch never appears without its value.
  auto add = [&args](bool condition, std::initializer_list<std::string_view> items) {
    if (condition) args.insert(args.end(), items.begin(), items.end());
  };
  // The empty string is the value of --tools, giving an empty tool list.
  add(caps.tools_list, {"--tools", ""});
  add(caps.tool_deny_list, {"--disallowedTools", kDeniedTools});
  add(caps.no_session_persistence, {"--no-session-persistence"});
  add(caps.safe_mode, {"--safe-mode"});
  add(caps.no_slash_commands, {"--disable-slash-commands"});
  add(caps.strict_mcp_config, {"--strict-mcp-config", "--mcp-config", kNoToolServers});
  add(caps.dont_ask, {"--permission-mode", "dontAsk"});
  // The model is passed without any capability check, while effort and schema are dropped silently
  // when the help lacks their switch.
  if (model) add(true, {"--model", *model});
  if (effort) add(caps.effort, {"--effort", *effort});
  // Added only when the request gives a schema text and the agent knows --json-schema; otherwise
  // no schema switch is passed.
  if (auto schema = cli::stripped_schema_text(request))
    add(caps.json_schema, {"--json-schema", *schema});
  return args;
}

std::string claude_input(const ClaudeCapabilities& caps, const CompletionRequest& request) {
  // With the file, the input is the bare prompt; without it, instructions_message puts the system
  // text before the prompt, matching the --system-prompt text chosen in claude_arguments.
  return caps.system_prompt_file ? request.prompt : cli::instructions_message(request);
}

}  // namespace ai::providers
