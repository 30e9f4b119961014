/*
 * Holds the per-client configuration table and the file rules that the MCP bridge's writers share.
 * Lookups index kClients by client id. Reading goes through read_config_text, which bounds the
 * size, turns a missing file into nullopt and refuses non-UTF-8 text, and then through
 * parse_config_json. For writing, resolve_config_path finds where a linked configuration lives,
 * back_up_config_file keeps the old text, and replace_config_file swaps in the new text with a
 * rename.
 */
#include "engine/workflows/mcp_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <variant>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/bounded_read.h"
#include "platform/file_stamp.h"
#include "platform/unique_fd.h"
#include "platform/write_all.h"
#include "quor-core/json/parse.h"
#include "quor-core/json/parsed.h"
#include "quor-core/text/utf8.h"

namespace engine::workflows {
namespace {

using api::McpClientId;

// Linux has no AppData: Claude Desktop's folder is its XDG configuration
// folder below the home folder.
constexpr std::array<McpClientInfo, 6> kClients = {{
    {McpClientId::ClaudeCode, "Claude Code", "ClaudeCode", ".claude", ".claude.json",
     McpConfigFormat::McpServersJson},
    {McpClientId::Codex, "Codex", "Codex", ".codex", ".codex/config.toml",
     McpConfigFormat::CodexToml},
    {McpClientId::Opencode, "OpenCode", "OpenCode", ".config/opencode",
     ".config/opencode/opencode.json", McpConfigFormat::OpenCodeJson},
    {McpClientId::Cursor, "Cursor", "Cursor", ".cursor", ".cursor/mcp.json",
     McpConfigFormat::McpServersJson},
    {McpClientId::ClaudeDesktop, "Claude Desktop", "ClaudeDesktop", ".config/Claude",
     ".config/Claude/claude_desktop_config.json", McpConfigFormat::McpServersJson},
    {McpClientId::Windsurf, "Windsurf", "Windsurf", ".codeium/windsurf",
     ".codeium/windsurf/mcp_config.json", McpConfigFormat::McpServersJson},
}};

// Far above any client's real configuration; a file past it is refused
// rather than read into memory.
constexpr std::uint64_t kMaxConfigBytes = 64ull << 20;

std::string system_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

}  // namespace

std::span<const McpClientInfo> mcp_client_table() {
  return kClients;
}

const McpClientInfo& mcp_client_info(McpClientId client) {
  // There is no bounds check: the enum value is used directly as the index, so kClients must list
  // the clients in the order of McpClientId's values.
  return kClients[static_cast<std::size_t>(client)];
}

McpClientConfigLocation mcp_client_config_location(const std::filesystem::path& home,
                                                   McpClientId client) {
  const McpClientInfo& info = mcp_client_info(client);
  // Both paths are joined below home; for example, home /home/u with Codex gives /home/u/.codex
  // and /home/u/.codex/config.toml.
  return {home / info.folder, home / info.file, info.format};
}

std::string_view mcp_servers_key(McpConfigFormat format) {
  // Codex's TOML format also maps to "mcpServers" here, so this is only meaningful for the JSON
  // formats.
  return format == McpConfigFormat::OpenCodeJson ? "mcp" : "mcpServers";
}

std::string path_text(const std::filesystem::path& path) {
  return quor_core::utf8::to_lossy(path.string());
}

std::string mcp_json_text(const nlohmann::json& root) {
  // nlohmann::json keeps object members in a std::map: ascending byte order.
  return root.dump(2);
}

std::expected<nlohmann::json, std::string> parse_config_json(std::string_view text) {
  // Blank text parses as an empty object instead of failing as a syntax error.
  if (quor_core::utf8::trim_white_space(text).empty()) return nlohmann::json::object();
  auto document = quor_core::json::parse(text);
  if (!document) return std::unexpected(document.error().message());
  // The text is parsed with quor_core's parser, which supplies the error texts, and the result is
  // converted to nlohmann::json.
  return quor_core::json::to_parsed(document->root());
}

std::expected<std::optional<std::string>, ConfigReadError> read_config_text(
    const std::filesystem::path& path) {
  // The bound is 64 MiB, that is 64 << 20 = 67,108,864 bytes.
  auto bytes = platform::read_file_bounded(path, kMaxConfigBytes);
  if (!bytes) {
    if (const auto* os = std::get_if<platform::OsError>(&bytes.error())) {
      // A file that does not exist is not an error: the caller sees nullopt.
      if (os->code == ENOENT) return std::nullopt;
      return std::unexpected(ConfigReadError{os->code, system_text(os->code)});
    }
    // Any read error that is not an OsError is reported as the size bound, with code 0.
    return std::unexpected(
        ConfigReadError{0, fmt::format("the file is larger than {} bytes", kMaxConfigBytes)});
  }
  if (!quor_core::utf8::is_valid(*bytes)) {
    // This also uses code 0: the bytes were read but refused.
    return std::unexpected(ConfigReadError{0, "stream did not contain valid UTF-8"});
  }
  return *std::move(bytes);
}

std::string unreadable_config_problem(const std::filesystem::path& path,
                                      const ConfigReadError& error) {
  // EISDIR gets its own sentence because a folder cannot be fixed by editing, only moved.
  if (error.code == EISDIR) {
    return fmt::format(
        "{} is a folder where a settings file belongs. Move it aside to add "
        "Vantorium here.",
        path_text(path));
  }
  return fmt::format("{} cannot be read ({}). Fix or move it to add Vantorium here.",
                     path_text(path), error.text);
}

std::expected<std::filesystem::path, ApiError> resolve_config_path(
    const std::filesystem::path& path) {
  std::error_code error;
  // A path that is not a link, or whose status cannot be read, is returned unchanged.
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
  // canonical succeeds only when the chain of links ends at an existing file; a dangling link
  // falls through to read_symlink.
  if (auto resolved = std::filesystem::canonical(path, error); !error) return resolved;
  auto target = std::filesystem::read_symlink(path, error);
  if (error) {
    return std::unexpected(ApiError(
        ErrorCode::Internal, fmt::format("cannot resolve {}: {}", path.string(), error.message())));
  }
  if (target.is_absolute()) return target;
  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // A relative target is taken relative to the link's folder, and only this one link is followed:
  // a link /home/u/.claude.json pointing to dots/claude.json gives /home/u/dots/claude.json.
  return folder / target;
}

std::expected<void, std::string> back_up_config_file(const std::filesystem::path& file,
                                                     std::string_view text,
                                                     const quor_core::Clock& clock) {
  const std::string name = quor_core::utf8::to_lossy(file.filename().string());
  const platform::FileStamp stamp = platform::file_stamp(clock);
  auto backup = file.parent_path() / fmt::format("{}.vantorium-backup-{}", name, stamp.seconds);
  std::error_code ignored;
  // A second backup in the same second gets the unique suffix instead of overwriting the first.
  if (std::filesystem::exists(backup, ignored)) backup += "-" + stamp.unique;
  platform::UniqueFd fd(
      ::open(backup.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return std::unexpected(system_text(errno));
  if (auto written = platform::write_all(fd.get(), text); !written) {
    return std::unexpected(system_text(written.error().code));
  }
  // The backup is flushed to disk so it is complete before the caller goes on to change the
  // original.
  if (::fsync(fd.get()) != 0) return std::unexpected(system_text(errno));
  return {};
}

std::expected<void, std::string> replace_config_file(const std::filesystem::path& target,
                                                     std::string_view content,
                                                     const quor_core::Clock& clock) {
  // The temporary file sits in the target's own folder, so the rename below stays within one
  // filesystem; its leading dot hides it from plain listings.
  const auto temp =
      target.parent_path() / fmt::format(".{}.vantorium-tmp-{}",
                                         quor_core::utf8::to_lossy(target.filename().string()),
                                         platform::file_stamp(clock).unique);
  // The user's file keeps its permissions. A new one may hold paths and,
  // for some clients, keys: readable by its owner alone, which no umask
  // widens.
  struct stat old {};
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits; stat fails for a file that does not yet exist, giving 0600.
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0600;
  // Every failure after the temporary file is opened removes it, so no partial copy is left beside
  // the target.
  auto fail = [&temp](int error) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return std::unexpected(system_text(error));
  };
  {
    // The umask narrows the open mode, so fchmod below sets the exact mode afterwards.
    platform::UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (!fd) return fail(errno);
    if (auto written = platform::write_all(fd.get(), content); !written) {
      return fail(written.error().code);
    }
    if (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0) return fail(errno);
  }
  // The rename swaps the file in one step; renaming onto a symbolic link replaces the link itself
  // rather than its target.
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  return {};
}

}  // namespace engine::workflows
