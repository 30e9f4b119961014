/*
 * Installs or removes the engine's MCP server entry in one AI client's configuration file.
 * install_mcp_client_entry looks up the file and its format with mcp_client_config_location and
 * reads the current text. For the Codex TOML format it rewrites that text through codex_install;
 * for the JSON formats it parses the text, upserts the entry under the format's servers key and
 * serializes it again. write_config then backs up the previous text, if a file existed, and
 * replaces the file. Uninstall follows the same path, but an absent, unreadable or unparsable file
 * counts as success with nothing written.
 */
#include "engine/workflows/mcp_entries.h"

#include <system_error>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/workflows/codex_config.h"
#include "engine/workflows/mcp_config.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace engine::workflows {
namespace {

// Wraps a message as an Internal error; used for filesystem failures as opposed to bad file
// contents.
ApiError internal(std::string message) {
  return ApiError(ErrorCode::Internal, std::move(message));
}

// The engine writes through links, as an in-place write would, but still
// replaces the file in one step, after a backup of the text it had (an
// absent `old_text`: there was no file).
std::expected<void, ApiError> write_config(const std::filesystem::path& file,
                                           const std::optional<std::string>& old_text,
                                           std::string_view text, const quor_core::Clock& clock) {
  // TRY returns the resolve error at once, and both the backup and the replacement use the
  // resolved target.
  const std::filesystem::path target = TRY(resolve_config_path(file));
  if (old_text) {
    // A failed backup returns before replace_config_file runs, so the existing file is never
    // overwritten without its backup.
    if (auto saved = back_up_config_file(target, *old_text, clock); !saved) {
      return std::unexpected(
          internal(fmt::format("cannot back up {}: {}", path_text(target), saved.error())));
    }
  }
  if (auto written = replace_config_file(target, text, clock); !written) {
    return std::unexpected(internal(written.error()));
  }
  return {};
}

std::expected<std::string, ApiError> codex_install(const std::filesystem::path& file,
                                                   std::string_view old_text,
                                                   const std::filesystem::path& bridge) {
  // The entry runs the bridge binary by its path text, with no extra environment variables.
  auto text = codex_install_text(old_text, {.command = path_text(bridge), .env = {}});
  if (text) return *std::move(text);
  const CodexConfigError& error = text.error();
  // A NotATable error's message holds the name of the offending key; every other kind is reported
  // as the file being unreadable.
  if (error.kind == CodexConfigError::Kind::NotATable) {
    return std::unexpected(ApiError::invalid_input(
        fmt::format("\"{}\" in client config is not a table", error.message)));
  }
  return std::unexpected(
      ApiError::invalid_input(fmt::format("cannot read {}: {}", path_text(file), error.message)));
}

nlohmann::json engine_entry(McpConfigFormat format, const std::filesystem::path& bridge) {
  // OpenCode wants the command as an argument array plus enabled and type members; the other JSON
  // formats take a command string with an empty args array.
  if (format == McpConfigFormat::OpenCodeJson) {
    return {{"command", nlohmann::json::array({path_text(bridge)})},
            {"enabled", true},
            {"type", "local"}};
  }
  return {{"args", nlohmann::json::array()}, {"command", path_text(bridge)}};
}

}  // namespace

std::expected<std::filesystem::path, ApiError> require_home_dir(
    const std::optional<std::filesystem::path>& home) {
  if (!home) return std::unexpected(ApiError(ErrorCode::Unsupported, "home directory unknown"));
  return *home;
}

std::expected<std::filesystem::path, ApiError> require_mcp_bridge_path(
    const std::optional<std::filesystem::path>& bridge) {
  if (!bridge) {
    return std::unexpected(
        ApiError(ErrorCode::Unsupported, "the MCP bridge binary is not bundled in this build"));
  }
  return *bridge;
}

std::expected<nlohmann::json, ApiError> upsert_json_mcp_entry(nlohmann::json root,
                                                              std::string_view key,
                                                              nlohmann::json entry,
                                                              std::string_view wording) {
  if (!root.is_object()) {
    return std::unexpected(
        ApiError::invalid_input(fmt::format("{} is not a JSON object", wording)));
  }
  // operator[] inserts a null member when the key is absent, which the next line turns into an
  // empty object so a first install has somewhere to go.
  nlohmann::json& servers = root[std::string(key)];
  if (servers.is_null()) servers = nlohmann::json::object();
  if (!servers.is_object()) {
    return std::unexpected(
        ApiError::invalid_input(fmt::format("\"{}\" in {} is not an object", key, wording)));
  }
  // Any existing entry under this name is replaced whole, so installing again overwrites rather
  // than duplicates it.
  servers[std::string(kMcpServerName)] = std::move(entry);
  return root;
}

std::expected<void, ApiError> install_mcp_client_entry(const std::filesystem::path& home,
                                                       api::McpClientId client,
                                                       const std::filesystem::path& bridge,
                                                       const quor_core::Clock& clock) {
  const McpClientConfigLocation location = mcp_client_config_location(home, client);
  const std::filesystem::path& file = location.config_file;
  // A bare file name has no parent path, and no directory is created for it.
  if (file.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return std::unexpected(internal(error.message()));
  }
  // A nullopt value means the file does not exist; an error means it exists but could not be read.
  auto read = read_config_text(file);
  if (!read) {
    return std::unexpected(
        internal(fmt::format("cannot read {}: {}", path_text(file), read.error().text)));
  }
  // A missing file is handled as empty text, while *read stays nullopt so write_config skips the
  // backup.
  const std::string old_text = read->value_or("");
  if (location.format == McpConfigFormat::CodexToml) {
    return write_config(file, *read, TRY(codex_install(file, old_text, bridge)), clock);
  }
  auto root = parse_config_json(old_text);
  if (!root) {
    return std::unexpected(
        ApiError::invalid_input(fmt::format("cannot read {}: {}", path_text(file), root.error())));
  }
  const nlohmann::json updated =
      TRY(upsert_json_mcp_entry(*std::move(root), mcp_servers_key(location.format),
                                engine_entry(location.format, bridge), "client config"));
  return write_config(file, *read, mcp_json_text(updated), clock);
}

std::expected<void, ApiError> uninstall_mcp_client_entry(const std::filesystem::path& home,
                                                         api::McpClientId client,
                                                         const quor_core::Clock& clock) {
  const McpClientConfigLocation location = mcp_client_config_location(home, client);
  auto read = read_config_text(location.config_file);
  // Both a read error and an absent file end here with success.
  if (!read || !*read) return {};
  const std::string& old_text = **read;
  if (location.format == McpConfigFormat::CodexToml) {
    // A file that does not parse is left as it is, as a JSON one is.
    auto kept = codex_uninstall_text(old_text);
    // A Codex file that fails to parse is left as it is.
    if (!kept) return {};
    return write_config(location.config_file, *read, *kept, clock);
  }
  auto parsed = parse_config_json(old_text);
  if (!parsed) return {};
  nlohmann::json& root = *parsed;
  if (root.is_object()) {
    const auto servers = root.find(std::string(mcp_servers_key(location.format)));
    // erase by key does nothing when the entry is absent; the file is still rewritten, with a
    // backup, even if nothing changed or the root is not an object.
    if (servers != root.end() && servers->is_object()) servers->erase(kMcpServerName);
  }
  return write_config(location.config_file, *read, mcp_json_text(root), clock);
}

}  // namespace engine::workflows
