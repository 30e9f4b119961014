#pragma once

// Codex's config.toml, read and written through a real TOML parser and
// writer: the bridge's server is the table `mcp_servers.vantorium`, however
// the file spells it (a "[…]" header, a quoted or dotted key, an inline
// table). The whole document is written back: the user's values keep their
// meaning, while comments and layout are not kept (the writers back the old
// file up first).
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine::workflows {

// What the bridge's table holds: `command`, `args = []` and, when not
// empty, an `env` table.
struct CodexServerEntry {
  std::string command;
  std::map<std::string, std::string> env;
};

// Why a text could not be changed: the parser's message with its line and
// column, or the member that is not a table.
struct CodexConfigError {
  enum class Kind { Syntax, NotATable };
  Kind kind;
  std::string message;
};

// The document with the bridge's table set to `entry` (replacing a former
// one whole); every other value unchanged. Blank text is an empty document.
std::expected<std::string, CodexConfigError> codex_install_text(std::string_view text,
                                                                const CodexServerEntry& entry);

// The document without the bridge's table; `mcp_servers` stays, even empty.
std::expected<std::string, CodexConfigError> codex_uninstall_text(std::string_view text);

// Whether the document registers the bridge, and the command it names when
// that is a text. Text that does not parse registers nothing.
struct CodexRegistration {
  bool installed = false;
  std::optional<std::string> command = std::nullopt;
};
CodexRegistration codex_registration(std::string_view text);

}  // namespace engine::workflows
