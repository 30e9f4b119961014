/*
 * Writes the bridge's entry into an AI client's configuration file, as TOML for Codex's format and
 * as JSON for every other format. write_mcp_client_config resolves the path, reads the old text,
 * builds the new text through codex_text or json_text, backs up the old file when there was one,
 * creates the parent folder and replaces the file. A config that cannot be parsed is reported as
 * invalid input, so the user can fix it. Read, backup, folder and write failures become internal
 * errors. The request's clock goes to the backup and replace steps.
 */
#include "shell/mcp_install/config_writer.h"

#include <system_error>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/workflows/codex_config.h"
#include "engine/workflows/mcp_config.h"
#include "engine/workflows/mcp_entries.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace vantorium_desktop_lib::mcp_install {
namespace {

using engine::ApiError;
using engine::ErrorCode;
using engine::workflows::McpConfigFormat;

// Internal errors are kept for file-system failures; content the user can fix is reported as
// invalid input instead.
ApiError internal(std::string message) {
  return ApiError(ErrorCode::Internal, std::move(message));
}

// The entry's command is the bridge and its environment holds VANTORIUM_DATA_DIR. A key that
// exists but is not a table gets a message naming that key; every other failure is reported as
// invalid TOML with the parser's message.
std::expected<std::string, ApiError> codex_text(std::string_view old_text,
                                                const McpInstallRequest& request) {
  auto text = engine::workflows::codex_install_text(
      old_text, {.command = engine::workflows::path_text(request.bridge),
                 .env = {{"VANTORIUM_DATA_DIR", engine::workflows::path_text(request.data_dir)}}});
  if (text) return *std::move(text);
  const engine::workflows::CodexConfigError& error = text.error();
  if (error.kind == engine::workflows::CodexConfigError::Kind::NotATable) {
    return std::unexpected(ApiError::invalid_input(
        fmt::format("\"{}\" in the client config is not a table", error.message)));
  }
  return std::unexpected(ApiError::invalid_input(
      fmt::format("the client config is not valid TOML ({}); fix it and retry", error.message)));
}

// OpenCode's format wants the command as an array, "environment", "enabled" and type "local". The
// other JSON formats take a command string, empty args and "env".
nlohmann::json shell_entry(const McpInstallRequest& request, McpConfigFormat format) {
  const nlohmann::json env = {
      {"VANTORIUM_DATA_DIR", engine::workflows::path_text(request.data_dir)}};
  if (format == McpConfigFormat::OpenCodeJson) {
    return {{"command", nlohmann::json::array({engine::workflows::path_text(request.bridge)})},
            {"enabled", true},
            {"environment", env},
            {"type", "local"}};
  }
  nlohmann::json entry = {{"args", nlohmann::json::array()},
                          {"command", engine::workflows::path_text(request.bridge)},
                          {"env", env}};
  // Only Claude Code's entry carries type "stdio"; other clients' entries have no type key.
  if (request.client == engine::api::McpClientId::ClaudeCode) entry["type"] = "stdio";
  return entry;
}

std::expected<std::string, ApiError> json_text(std::string_view old_text,
                                               const McpInstallRequest& request,
                                               McpConfigFormat format) {
  // Surrounding white space is trimmed before parsing, so a file of only blank lines is parsed as
  // empty text.
  auto root = engine::workflows::parse_config_json(quor_core::utf8::trim_white_space(old_text));
  if (!root) {
    return std::unexpected(ApiError::invalid_input(
        fmt::format("the client config is not valid JSON ({}); fix it and retry", root.error())));
  }
  // The key the servers live under depends on the format. An error from the upsert is returned
  // unchanged through TRY.
  const nlohmann::json updated = TRY(engine::workflows::upsert_json_mcp_entry(
      *std::move(root), engine::workflows::mcp_servers_key(format), shell_entry(request, format),
      "the client config"));
  // The file ends with a newline after the JSON text.
  return engine::workflows::mcp_json_text(updated) + "\n";
}

}  // namespace

std::filesystem::path mcp_client_config_path(const std::filesystem::path& home,
                                             engine::api::McpClientId client) {
  return engine::workflows::mcp_client_config_location(home, client).config_file;
}

std::expected<void, ApiError> write_mcp_client_config(const McpInstallRequest& request,
                                                      const std::filesystem::path& config) {
  // Resolving first means a linked config is written at its target, not by replacing the link
  // itself.
  const std::filesystem::path file = TRY(engine::workflows::resolve_config_path(config));
  auto read = engine::workflows::read_config_text(file);
  if (!read) {
    return std::unexpected(internal(
        fmt::format("cannot read {}: {}", engine::workflows::path_text(file), read.error().text)));
  }
  // A missing file reads as an empty optional, so the entry is built into empty text and a new
  // file is written.
  const std::string old_text = read->value_or("");
  const McpConfigFormat format =
      engine::workflows::mcp_client_config_location(request.home, request.client).format;
  const std::string text = format == McpConfigFormat::CodexToml
                               ? TRY(codex_text(old_text, request))
                               : TRY(json_text(old_text, request, format));
  // The backup is made only for a file that existed, and before the replace, so the old text is
  // kept even when the write then fails.
  if (*read) {
    if (auto saved = engine::workflows::back_up_config_file(file, old_text, request.clock);
        !saved) {
      return std::unexpected(internal(
          fmt::format("cannot back up {}: {}", engine::workflows::path_text(file), saved.error())));
    }
  }
  // A bare file name has no parent folder to create, so it is refused here.
  if (!file.has_parent_path()) return std::unexpected(internal("config path has no parent"));
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    return std::unexpected(
        internal(fmt::format("cannot create {}: {}",
                             engine::workflows::path_text(file.parent_path()), error.message())));
  }
  // The finished text replaces the file in one step; on failure the backup from above still holds
  // the old content.
  if (auto replaced = engine::workflows::replace_config_file(file, text, request.clock);
      !replaced) {
    return std::unexpected(internal(
        fmt::format("cannot write {}: {}", engine::workflows::path_text(file), replaced.error())));
  }
  return {};
}

}  // namespace vantorium_desktop_lib::mcp_install
