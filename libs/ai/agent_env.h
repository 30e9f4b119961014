#pragma once

// What an agent program sees of our environment. An agent needs enough to
// find its configuration, its sign-in, proxies and certificates, but never
// an API key or cloud credential that would bill a pay-per-use account, and
// never colour codes or an interactive terminal.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process_spec.h"

namespace ai {

using platform::EnvPairs;

// The variables a child may take over from us, compared exactly. PATH is
// not among them: the child gets the one child_env builds.
inline constexpr std::array<std::string_view, 42> kAllowedEnvVars = {
    // The user, the shell, temporary folders and the locale.
    "HOME", "USER", "LOGNAME", "SHELL", "TMPDIR", "TMP", "TEMP", "LANG", "LC_ALL", "LC_CTYPE",
    // Where programs keep their configuration, data and caches.
    "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
    // The system folders of Windows, which the agents' own code may read.
    "SYSTEMROOT", "SystemRoot", "WINDIR", "COMSPEC", "PATHEXT", "APPDATA", "LOCALAPPDATA",
    "USERPROFILE", "HOMEDRIVE", "HOMEPATH", "PROGRAMDATA", "ProgramData", "PROGRAMFILES",
    "ProgramFiles",
    // Proxies and certificates.
    "HTTPS_PROXY", "HTTP_PROXY", "NO_PROXY", "https_proxy", "http_proxy", "no_proxy",
    "SSL_CERT_FILE", "SSL_CERT_DIR", "NODE_EXTRA_CA_CERTS",
    // The agents' own folders and the Ollama server's address.
    "CLAUDE_CONFIG_DIR", "CODEX_HOME", "OPENCODE_CONFIG_DIR", "OLLAMA_HOST"};

// Never passed on from a provider's own extra pairs either.
inline constexpr std::array<std::string_view, 9> kRemovedEnvVars = {
    "ANTHROPIC_API_KEY",       "ANTHROPIC_AUTH_TOKEN",   "OPENAI_API_KEY",
    "CLAUDE_CODE_USE_BEDROCK", "CLAUDE_CODE_USE_VERTEX", "AWS_ACCESS_KEY_ID",
    "AWS_SECRET_ACCESS_KEY",   "AWS_SESSION_TOKEN",      "GOOGLE_APPLICATION_CREDENTIALS"};

// One snapshot of our environment, immutable once taken.
struct AgentEnv {
  // Reads PATH and HOME now; with `with_vars`, also every variable whose
  // name and value are valid UTF-8, in the order the system lists them.
  static AgentEnv capture(bool with_vars);

  std::string path{};  // our PATH; empty when unset or not valid UTF-8
  std::filesystem::path root = "/";
  std::optional<std::filesystem::path> home{};
  EnvPairs vars{};  // empty in snapshots taken for discovery only
};

// The non-empty entries of a PATH text, in order, as they are: no trimming,
// unquoting or expansion.
std::vector<std::string_view> path_entries(std::string_view path);

// The complete environment of a child: the allowed variables of `env`, then
// PATH (the program's folder, ~/.local/bin, /opt/homebrew/bin and
// /usr/local/bin ahead of our PATH, without empty entries or exact
// repeats), NO_COLOR=1, TERM=dumb and CI=1, then `extra` less the removed
// names. A later pair of the same name replaces an earlier one, in its
// place.
EnvPairs child_env(const AgentEnv& env, const std::optional<std::filesystem::path>& program,
                   const EnvPairs& extra);

}  // namespace ai
