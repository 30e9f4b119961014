/*
 * Builds the Codex "exec" command line and reads what Codex prints: help text into capability
 * flags, "login status" text into a sign-in status, and the "debug models" JSON into a model list
 * with effort names per model. codex_arguments puts the read-only sandbox and every tools-off
 * override first on each run, then the switches the help showed, and ends with "-" for standard
 * input. codex_effort_levels works on the list that read_codex_catalogue gave.
 */
#include "ai/providers/codex_reading.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ai/agent_json.h"
#include "ai/cli/json_member.h"

#include "quor-core/text/lower_case.h"
#include "quor-core/text/utf8.h"

namespace ai::providers {
namespace {

using nlohmann::json;

using cli::string_member;

// Codex runs with no tool and no MCP server, as the other agents do: the
// user's own MCP servers (from their Codex settings) are replaced by none,
// and the shell, patch, web and image tools are switched off, each through
// a settings override ("-c key=value"). A key that a Codex version does not
// know is ignored by it; the read-only sandbox stays as a second fence.
constexpr std::string_view kCodexToolsOff[] = {
    "mcp_servers={}",
    "features.shell_tool=false",
    "features.unified_exec=false",
    "features.apply_patch_freeform=false",
    "include_apply_patch_tool=false",
    "tools.web_search=false",
    "tools.view_image=false",
};

std::optional<ModelInfo> codex_model(const json& entry) {
  const auto* slug = string_member(entry, "slug");
  // An entry without a slug is skipped, since the slug becomes the model's id.
  if (slug == nullptr) return std::nullopt;
  // Models the catalogue hides from its own list are hidden here too.
  if (const auto* visibility = string_member(entry, "visibility");
      visibility && *visibility != "list") {
    return std::nullopt;
  }
  const auto* label = string_member(entry, "display_name");
  // The label falls back to the slug when no display name is given.
  ModelInfo model{.id = *slug, .label = label ? *label : *slug};
  const auto* levels = cli::json_member(entry, "supported_reasoning_levels");
  if (levels && levels->is_array()) {
    for (const auto& level : *levels) {
      // Levels without a string effort are skipped; a model left with none keeps an empty list,
      // which codex_effort_levels replaces with the defaults.
      if (const auto* effort = string_member(level, "effort")) model.efforts.push_back(*effort);
    }
  }
  return model;
}

}  // namespace

CodexCapabilities CodexCapabilities::from_help(std::string_view help) {
  // Plain substring search: a flag is set even when the text occurs in prose rather than as a
  // switch.
  auto has = [help](std::string_view text) { return help.find(text) != std::string_view::npos; };
  return CodexCapabilities{.output_schema = has("--output-schema"),
                           .last_message = has("--output-last-message"),
                           .ephemeral = has("--ephemeral"),
                           .skip_git_repo_check = has("--skip-git-repo-check"),
                           .color = has("--color")};
}

std::vector<std::string> codex_arguments(const CodexCapabilities& caps,
                                         const std::filesystem::path& dir, bool with_schema,
                                         const std::optional<std::string>& model,
                                         const std::optional<std::string>& effort) {
  auto path_text = [&dir](std::string_view file) {
    return quor_core::utf8::to_lossy((dir / file).string());
  };
  // The fixed head of every run, the same whatever the help text shows.
  std::vector<std::string> args = {"exec", "--sandbox", "read-only"};
  for (std::string_view setting : kCodexToolsOff)
    args.insert(args.end(), {"-c", std::string(setting)});
  if (caps.skip_git_repo_check) args.emplace_back("--skip-git-repo-check");
  if (caps.ephemeral) args.emplace_back("--ephemeral");
  if (caps.color) args.insert(args.end(), {"--color", "never"});
  args.insert(args.end(), {"-C", quor_core::utf8::to_lossy(dir.string())});
  if (model) args.insert(args.end(), {"-m", *model});
  // For example effort high gives "-c" then model_reasoning_effort="high", with the value in
  // double quotes.
  if (effort) args.insert(args.end(), {"-c", "model_reasoning_effort=\"" + *effort + "\""});
  if (with_schema) args.insert(args.end(), {"--output-schema", path_text(kCodexSchemaFile)});
  // The short form of --output-last-message.
  if (caps.last_message) args.insert(args.end(), {"-o", path_text(kCodexLastMessageFile)});
  // Must stay last: it makes the run read its prompt from standard input.
  args.emplace_back("-");
  return args;
}

SignInStatus read_codex_status(const RunOutput& output) {
  // Both streams are searched after lower-casing, so the words may appear on either and in any
  // case.
  const std::string text = quor_core::to_lower_case(output.stdout + "\n" + output.stderr);
  const bool logged_in = text.contains("logged in");
  // "not logged in" also contains "logged in", so it is checked first and wins; a non-zero exit
  // without "logged in" counts as signed out too.
  if (text.contains("not logged in") || (output.code != 0 && !logged_in)) {
    return SignInStatus{.detail = "Run `codex login` to sign in."};
  }
  SignInMethod method = SignInMethod::Unknown;
  // API key wins when both phrases appear.
  if (text.contains("api key")) {
    method = SignInMethod::ApiKey;
  } else if (text.contains("chatgpt")) {
    method = SignInMethod::Subscription;
  }
  // Exit 0 without any "logged in" text reaches here and gives signed_in false with no detail.
  return SignInStatus{.signed_in = logged_in, .method = method};
}

std::vector<ModelInfo> read_codex_catalogue(const RunOutput& output) {
  // Every failure on this path gives an empty list rather than an error.
  if (output.code != 0) return {};
  const auto document = read_agent_json(output.stdout);
  if (!document) return {};
  const auto* entries = cli::json_member(*document, "models");
  if (!entries || !entries->is_array()) return {};
  std::vector<ModelInfo> models;
  for (const auto& entry : *entries) {
    if (auto model = codex_model(entry)) models.push_back(std::move(*model));
  }
  return models;
}

std::vector<std::string> codex_effort_levels(const std::vector<ModelInfo>& catalogue,
                                             const std::optional<std::string>& model) {
  if (!catalogue.empty()) {
    // A missing model and a model not in the catalogue both fall back to the first entry.
    auto picked = model ? std::ranges::find(catalogue, *model, &ModelInfo::id) : catalogue.end();
    if (picked == catalogue.end()) picked = catalogue.begin();
    // A picked entry with no efforts falls through to the defaults, even when other entries have
    // some.
    if (!picked->efforts.empty()) return picked->efforts;
  }
  return {"minimal", "low", "medium", "high"};
}

}  // namespace ai::providers
