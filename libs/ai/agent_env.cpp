/*
 * Builds the environment an agent child process runs in. `capture` takes a snapshot of PATH, HOME
 * and, on request, every UTF-8 variable from `environ`. `child_env` keeps only the allowed
 * variables of that snapshot, adds a PATH from `child_path`, then the fixed pairs, then the
 * caller's extras. `latest_per_name` settles any repeated names. The parent's PATH entries come
 * from the snapshot's `vars`, not from `path`, so a snapshot taken without vars gives a child PATH
 * of our folders only.
 */
#include "ai/agent_env.h"

#include <algorithm>
#include <cstdlib>
#include <ranges>
#include <span>

#include "quor-core/text/utf8.h"

// The process's own "NAME=value" list, ended by a null pointer.
extern char** environ;

namespace ai {
namespace {

// Exact, case-sensitive match, so "Path" does not match "PATH".
bool is_one_of(std::string_view name, std::span<const std::string_view> names) {
  return std::ranges::find(names, name) != names.end();
}

std::optional<std::string> utf8_variable(const char* name) {
  const char* value = std::getenv(name);
  // A value that is not valid UTF-8 counts as unset, so `capture` stores an empty PATH for it.
  if (value == nullptr || !quor_core::utf8::is_valid(value)) return std::nullopt;
  return std::string(value);
}

EnvPairs utf8_environment() {
  EnvPairs vars;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    auto equals = text.find('=');
    // Entries without '=' are skipped, and the whole entry, name and value, must be valid UTF-8.
    if (equals == std::string_view::npos || !quor_core::utf8::is_valid(text)) continue;
    // Splits at the first '=', so "A=b=c" gives the name "A" and the value "b=c".
    vars.emplace_back(text.substr(0, equals), text.substr(equals + 1));
  }
  return vars;
}

// Our folders first, then the parent's entries; exact repeats go.
std::string child_path(const AgentEnv& env, const std::optional<std::filesystem::path>& program) {
  std::vector<std::string> entries;
  // For a program at "/usr/bin/claude", "/usr/bin" leads the list.
  if (program && program->has_parent_path()) entries.push_back(program->parent_path().string());
  if (env.home) entries.push_back((*env.home / ".local/bin").string());
  entries.emplace_back("/opt/homebrew/bin");
  entries.emplace_back("/usr/local/bin");
  // Takes the first pair named "PATH" or "Path" from the snapshot's vars.
  auto parent = std::ranges::find_if(
      env.vars, [](const auto& pair) { return pair.first == "PATH" || pair.first == "Path"; });
  if (parent != env.vars.end()) {
    for (auto entry : path_entries(parent->second)) entries.emplace_back(entry);
  }

  std::vector<std::string> kept;
  // Keeps each entry's first occurrence, so a parent entry that repeats one of ours stays in our
  // position.
  for (auto& entry : entries) {
    if (std::ranges::find(kept, entry) == kept.end()) kept.push_back(entry);
  }
  std::string joined;
  // Joins with ':', e.g. {"/a", "/b"} gives "/a:/b".
  for (const auto& entry : kept) joined += (joined.empty() ? "" : ":") + entry;
  return joined;
}

}  // namespace

std::vector<std::string_view> path_entries(std::string_view path) {
  std::vector<std::string_view> entries;
  // "a::b:" splits into "a", "", "b", "", and the empty parts are dropped, leaving {"a", "b"}; the
  // views point into `path` and must not outlive it.
  for (auto part : std::views::split(path, ':')) {
    if (!part.empty()) entries.emplace_back(part);
  }
  return entries;
}

AgentEnv AgentEnv::capture(bool with_vars) {
  AgentEnv env;
  env.path = utf8_variable("PATH").value_or("");
  if (auto home = utf8_variable("HOME")) env.home = std::filesystem::path(*home);
  if (with_vars) env.vars = utf8_environment();
  return env;
}

EnvPairs child_env(const AgentEnv& env, const std::optional<std::filesystem::path>& program,
                   const EnvPairs& extra) {
  EnvPairs candidates;
  for (const auto& pair : env.vars) {
    // A PATH among the vars is dropped here because it is not allowed; the built PATH replaces it.
    if (is_one_of(pair.first, kAllowedEnvVars)) candidates.push_back(pair);
  }
  candidates.emplace_back("PATH", child_path(env, program));
  candidates.emplace_back("NO_COLOR", "1");
  candidates.emplace_back("TERM", "dumb");
  candidates.emplace_back("CI", "1");
  for (const auto& pair : extra) {
    // Extras are filtered only by the removed list, so an extra TERM or PATH replaces the pair
    // built above.
    if (!is_one_of(pair.first, kRemovedEnvVars)) candidates.push_back(pair);
  }

  return platform::latest_per_name(candidates);
}

}  // namespace ai
