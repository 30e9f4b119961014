#include "engine/workflows/mcp_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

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

constexpr std::string_view kServerHeader = "[mcp_servers.vantorium]";
constexpr std::string_view kServerSubHeader = "[mcp_servers.vantorium.";

std::string system_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

std::int64_t nanos_since_epoch() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::span<const McpClientInfo> mcp_client_table() {
  return kClients;
}

const McpClientInfo& mcp_client_info(McpClientId client) {
  return kClients[static_cast<std::size_t>(client)];
}

McpClientConfigLocation mcp_client_config_location(const std::filesystem::path& home,
                                                   McpClientId client) {
  const McpClientInfo& info = mcp_client_info(client);
  return {home / info.folder, home / info.file, info.format};
}

std::string_view mcp_servers_key(McpConfigFormat format) {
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
  if (quor_core::utf8::trim_white_space(text).empty()) return nlohmann::json::object();
  auto document = quor_core::json::parse(text);
  if (!document) return std::unexpected(document.error().message());
  return quor_core::json::to_parsed(document->root());
}

std::string toml_quote(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::vector<std::string_view> config_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view trim_end(std::string_view text) {
  const std::string_view trimmed = quor_core::utf8::trim_white_space(text);
  if (trimmed.empty()) return {};
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

TomlSections remove_toml_mcp_section(std::string_view text) {
  TomlSections sections;
  bool in_server = false;
  for (const std::string_view line : config_lines(text)) {
    const std::string_view trimmed = quor_core::utf8::trim_white_space(line);
    if (trimmed.starts_with('[')) {
      in_server = trimmed == kServerHeader || trimmed.starts_with(kServerSubHeader);
    }
    std::string& out = in_server ? sections.removed : sections.kept;
    out.append(line);
    out += '\n';
  }
  return sections;
}

std::expected<std::optional<std::string>, std::string> read_config_text(
    const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int error = errno;
    std::error_code status_error;
    if (!std::filesystem::exists(path, status_error) && !status_error) return std::nullopt;
    return std::unexpected(system_text(error == 0 ? EIO : error));
  }
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::unexpected(system_text(EIO));
  if (!quor_core::utf8::is_valid(text)) {
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  }
  return text;
}

std::expected<std::filesystem::path, ApiError> resolve_config_path(
    const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
  if (auto resolved = std::filesystem::canonical(path, error); !error) return resolved;
  auto target = std::filesystem::read_symlink(path, error);
  if (error) {
    return std::unexpected(ApiError(
        ErrorCode::Internal, fmt::format("cannot resolve {}: {}", path.string(), error.message())));
  }
  if (target.is_absolute()) return target;
  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  return folder / target;
}

std::expected<void, std::string> replace_config_file(const std::filesystem::path& target,
                                                     std::string_view content) {
  const auto temp =
      target.parent_path() / fmt::format(".{}.vantorium-tmp-{}-{}",
                                         quor_core::utf8::to_lossy(target.filename().string()),
                                         ::getpid(), nanos_since_epoch());
  // The user's file keeps its permissions; a new file gets the usual ones.
  struct stat old {};
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  auto fail = [&temp](int error) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return std::unexpected(system_text(error));
  };
  {
    platform::UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (!fd) return fail(errno);
    if (auto written = platform::write_all(fd.get(), content); !written) {
      return fail(written.error().code);
    }
    if (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0) return fail(errno);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  return {};
}

}  // namespace engine::workflows
