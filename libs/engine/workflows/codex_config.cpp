/*
 * Edits the TOML config that registers the bridge under mcp_servers, parsing and rewriting the
 * whole document with toml++. Each entry point parses first, with blank text counting as an empty
 * table. It then installs, removes or reads the table named kMcpServerName, and the two writers
 * format the document back to text.
 */
#include "engine/workflows/codex_config.h"

#include <sstream>

#include <fmt/format.h>

// toml++ compiled here alone, header-only: errors come back as values
// rather than exceptions, and floats are written in their shortest form
// (0.1 stays 0.1) instead of seventeen digits.
#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
#define TOML_FLOAT_CHARCONV 1
#include <toml++/toml.h>

#include "engine/workflows/mcp_config.h"
#include "quor-core/text/utf8.h"

namespace engine::workflows {
namespace {

constexpr std::string_view kServersKey = "mcp_servers";

std::expected<toml::table, CodexConfigError> parse_document(std::string_view text) {
  // Blank or white-space-only text is an empty table rather than a parse, so an empty file
  // installs cleanly.
  if (quor_core::utf8::trim_white_space(text).empty()) return toml::table{};
  toml::parse_result parsed = toml::parse(text);
  // With exceptions off, a failure is a value. Its description and its starting line and column
  // make the Syntax message.
  if (!parsed) {
    const toml::parse_error& error = parsed.error();
    return std::unexpected(
        CodexConfigError{CodexConfigError::Kind::Syntax,
                         fmt::format("{} at line {} column {}", error.description(),
                                     error.source().begin.line, error.source().begin.column)});
  }
  return std::move(parsed).table();
}

// Basic strings in double quotes and plain decimal floats, the way people
// write this file; integers keep the base they were written in.
std::string document_text(const toml::table& document) {
  // An empty document writes as empty text, so uninstalling from an empty file leaves it empty.
  if (document.empty()) return {};
  std::ostringstream out;
  out << toml::toml_formatter(document, toml::format_flags::allow_multi_line_strings |
                                            toml::format_flags::allow_unicode_strings |
                                            toml::format_flags::allow_real_tabs_in_strings |
                                            toml::format_flags::allow_binary_integers |
                                            toml::format_flags::allow_octal_integers |
                                            toml::format_flags::allow_hexadecimal_integers);
  std::string text = std::move(out).str();
  // The text always ends with a newline.
  if (!text.ends_with('\n')) text += '\n';
  return text;
}

toml::table server_table(const CodexServerEntry& entry) {
  // args is always written as an empty array; env is written only when there are variables.
  toml::table server{{"command", entry.command}, {"args", toml::array{}}};
  if (!entry.env.empty()) {
    toml::table env;
    for (const auto& [name, value] : entry.env) env.insert_or_assign(name, value);
    server.insert_or_assign("env", std::move(env));
  }
  return server;
}

}  // namespace

std::expected<std::string, CodexConfigError> codex_install_text(std::string_view text,
                                                                const CodexServerEntry& entry) {
  auto document = parse_document(text);
  if (!document) return std::unexpected(std::move(document).error());
  // mcp_servers is created only when absent. When it is present but not a table, for example a
  // string, as_table gives null and the install fails with NotATable.
  if (!document->contains(kServersKey)) document->insert(kServersKey, toml::table{});
  toml::table* servers = (*document)[kServersKey].as_table();
  if (servers == nullptr) {
    return std::unexpected(
        CodexConfigError{CodexConfigError::Kind::NotATable, std::string(kServersKey)});
  }
  servers->insert_or_assign(kMcpServerName, server_table(entry));
  return document_text(*document);
}

std::expected<std::string, CodexConfigError> codex_uninstall_text(std::string_view text) {
  auto document = parse_document(text);
  if (!document) return std::unexpected(std::move(document).error());
  // A missing or non-table mcp_servers is left alone, and erasing an absent key changes nothing,
  // so uninstall cannot fail once the text parses.
  if (toml::table* servers = (*document)[kServersKey].as_table()) servers->erase(kMcpServerName);
  return document_text(*document);
}

CodexRegistration codex_registration(std::string_view text) {
  auto document = parse_document(text);
  if (!document) return {};
  const toml::node_view server = (*document)[kServersKey][kMcpServerName];
  if (!server) return {};
  CodexRegistration registration{.installed = true};
  // Any value at the bridge's key counts as installed. The command is filled in only when it is a
  // string.
  if (const auto command = server["command"].value<std::string>()) {
    registration.command = *command;
  }
  return registration;
}

}  // namespace engine::workflows
