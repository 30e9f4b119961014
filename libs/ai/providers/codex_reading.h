#pragma once

// What Codex is told and what it prints back: the switches its help text
// shows it knows, the argument list of one "exec" run, its sign-in status
// text and its model catalogue.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/process_runner.h"
#include "ai/records.h"

namespace ai::providers {

// Each flag is set when the switch's exact spelling occurs in the help text
// of "exec --help".
struct CodexCapabilities {
  bool output_schema = false;
  bool last_message = false;
  bool ephemeral = false;
  bool skip_git_repo_check = false;
  bool color = false;

  static CodexCapabilities from_help(std::string_view help);
};

inline constexpr std::string_view kCodexSchemaFile = "output-schema.json";
inline constexpr std::string_view kCodexLastMessageFile = "last-message.txt";

// The arguments of a run in `dir` that reads its prompt from standard
// input, with its tools and MCP servers off; `with_schema` when the
// schema file was written there.
std::vector<std::string> codex_arguments(const CodexCapabilities& caps,
                                         const std::filesystem::path& dir, bool with_schema,
                                         const std::optional<std::string>& model,
                                         const std::optional<std::string>& effort);

// The output of "login status".
SignInStatus read_codex_status(const RunOutput& output);

// The models of "debug models"; empty when the output is not a usable
// catalogue.
std::vector<ModelInfo> read_codex_catalogue(const RunOutput& output);

// The effort names of `model` in the catalogue (of its first entry when it
// holds no such model), else "minimal", "low", "medium", "high".
std::vector<std::string> codex_effort_levels(const std::vector<ModelInfo>& catalogue,
                                             const std::optional<std::string>& model);

}  // namespace ai::providers
