#include "shell/mcp_install/config_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <system_error>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/workflows/mcp_config.h"
#include "engine/workflows/mcp_entries.h"
#include "platform/unique_fd.h"
#include "platform/write_all.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace vantorium_desktop_lib::mcp_install {
namespace {

using engine::ApiError;
using engine::ErrorCode;
using engine::workflows::McpConfigFormat;

ApiError internal(std::string message) {
  return ApiError(ErrorCode::Internal, std::move(message));
}

std::string codex_text(std::string_view old_text, const McpInstallRequest& request) {
  std::string kept;
  for (const std::string_view line : filter_toml_mcp_tables(old_text)) {
    if (!kept.empty()) kept += '\n';
    kept.append(line);
  }
  std::string text(engine::workflows::trim_end(kept));
  if (!quor_core::utf8::trim_white_space(text).empty()) text += "\n\n";
  text += fmt::format(
      "[mcp_servers.vantorium]\ncommand = {}\nargs = []\n\n[mcp_servers.vantorium.env]\n"
      "VANTORIUM_DATA_DIR = {}\n",
      engine::workflows::toml_quote(engine::workflows::path_text(request.bridge)),
      engine::workflows::toml_quote(engine::workflows::path_text(request.data_dir)));
  return text;
}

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
  if (request.client == engine::api::McpClientId::ClaudeCode) entry["type"] = "stdio";
  return entry;
}

std::expected<std::string, ApiError> json_text(std::string_view old_text,
                                               const McpInstallRequest& request,
                                               McpConfigFormat format) {
  auto root = engine::workflows::parse_config_json(quor_core::utf8::trim_white_space(old_text));
  if (!root) {
    return std::unexpected(ApiError::invalid_input(
        fmt::format("the client config is not valid JSON ({}); fix it and retry", root.error())));
  }
  const nlohmann::json updated = TRY(engine::workflows::upsert_json_mcp_entry(
      *std::move(root), engine::workflows::mcp_servers_key(format), shell_entry(request, format),
      "the client config"));
  return engine::workflows::mcp_json_text(updated) + "\n";
}

std::int64_t now_in(auto unit) {
  return std::chrono::duration_cast<decltype(unit)>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Written in full and flushed before the configuration is touched.
std::expected<void, std::string> write_backup(const std::filesystem::path& file,
                                              std::string_view text) {
  const std::string name = quor_core::utf8::to_lossy(file.filename().string());
  auto backup = file.parent_path() /
                fmt::format("{}.vantorium-backup-{}", name, now_in(std::chrono::seconds{}));
  std::error_code ignored;
  if (std::filesystem::exists(backup, ignored)) {
    backup += fmt::format("-{}-{}", ::getpid(), now_in(std::chrono::nanoseconds{}));
  }
  platform::UniqueFd fd(::open(backup.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd) return std::unexpected(std::error_code(errno, std::generic_category()).message());
  if (auto written = platform::write_all(fd.get(), text); !written) {
    return std::unexpected(written.error().message());
  }
  if (::fsync(fd.get()) != 0) {
    return std::unexpected(std::error_code(errno, std::generic_category()).message());
  }
  return {};
}

}  // namespace

std::filesystem::path mcp_client_config_path(const std::filesystem::path& home,
                                             engine::api::McpClientId client) {
  return engine::workflows::mcp_client_config_location(home, client).config_file;
}

std::vector<std::string_view> filter_toml_mcp_tables(std::string_view text) {
  std::vector<std::string_view> kept;
  bool in_server = false;
  for (const std::string_view line : engine::workflows::config_lines(text)) {
    const std::string_view from_first = quor_core::utf8::trim_white_space(line);
    if (from_first.starts_with('[')) {
      in_server = from_first.starts_with("[mcp_servers.vantorium]") ||
                  from_first.starts_with("[mcp_servers.vantorium.");
    }
    if (!in_server) kept.push_back(line);
  }
  return kept;
}

std::expected<void, ApiError> write_mcp_client_config(const McpInstallRequest& request,
                                                      const std::filesystem::path& config) {
  const std::filesystem::path file = TRY(engine::workflows::resolve_config_path(config));
  auto read = engine::workflows::read_config_text(file);
  if (!read) {
    return std::unexpected(internal(
        fmt::format("cannot read {}: {}", engine::workflows::path_text(file), read.error())));
  }
  const std::string old_text = read->value_or("");
  const McpConfigFormat format =
      engine::workflows::mcp_client_config_location(request.home, request.client).format;
  const std::string text = format == McpConfigFormat::CodexToml
                               ? codex_text(old_text, request)
                               : TRY(json_text(old_text, request, format));
  if (*read) {
    if (auto saved = write_backup(file, old_text); !saved) {
      return std::unexpected(internal(
          fmt::format("cannot back up {}: {}", engine::workflows::path_text(file), saved.error())));
    }
  }
  if (!file.has_parent_path()) return std::unexpected(internal("config path has no parent"));
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    return std::unexpected(
        internal(fmt::format("cannot create {}: {}",
                             engine::workflows::path_text(file.parent_path()), error.message())));
  }
  if (auto replaced = engine::workflows::replace_config_file(file, text); !replaced) {
    return std::unexpected(internal(
        fmt::format("cannot write {}: {}", engine::workflows::path_text(file), replaced.error())));
  }
  return {};
}

}  // namespace vantorium_desktop_lib::mcp_install
