#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/workflows/mcp_config.h"
#include "shell/mcp_install/client_cli.h"
#include "shell/mcp_install/config_writer.h"
#include "tests/fakes/log_capture.h"
#include "tests/fakes/temp_dir.h"

namespace vantorium_desktop_lib::mcp_install {
namespace {

namespace fs = std::filesystem;
using engine::api::McpClientId;

// Files beside `file` whose names start with its name and `marker`.
int files_beside(const fs::path& file, std::string_view marker) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.find(file.filename().string() + std::string(marker)) != std::string::npos) ++count;
  }
  return count;
}

struct McpInstall : ::testing::Test {
  McpInstallRequest request(McpClientId client) const {
    return {.home = home(),
            .bridge = "/opt/v/vantorium-mcp",
            .data_dir = "/d/data",
            .client = client,
            .clock = quor_core::SystemClock::instance()};
  }
  fs::path home() const { return dir.path() / "home"; }
  fs::path config(McpClientId client) const { return mcp_client_config_path(home(), client); }

  std::expected<void, engine::ApiError> write(McpClientId client) {
    return write_mcp_client_config(request(client), config(client));
  }

  fakes::TempDir dir;
};

TEST_F(McpInstall, WritesEachClientsEntryAndBacksUpTheOldFile) {
  struct Case {
    McpClientId client;
    std::string before;  // empty: no file
    std::string after;
  };
  const Case cases[] = {
      {McpClientId::ClaudeCode, R"({"projects": {}, "mcpServers": {"x": {}}})",
       "{\n  \"mcpServers\": {\n    \"vantorium\": {\n      \"args\": [],\n      \"command\": "
       "\"/opt/v/vantorium-mcp\",\n      \"env\": {\n        \"VANTORIUM_DATA_DIR\": \"/d/data\"\n"
       "      },\n      \"type\": \"stdio\"\n    },\n    \"x\": {}\n  },\n  \"projects\": {}\n}\n"},
      {McpClientId::Cursor, "  \n",
       "{\n  \"mcpServers\": {\n    \"vantorium\": {\n      \"args\": [],\n      \"command\": "
       "\"/opt/v/vantorium-mcp\",\n      \"env\": {\n        \"VANTORIUM_DATA_DIR\": \"/d/data\"\n"
       "      }\n    }\n  }\n}\n"},
      {McpClientId::Opencode, "",
       "{\n  \"mcp\": {\n    \"vantorium\": {\n      \"command\": [\n        "
       "\"/opt/v/vantorium-mcp\"\n      ],\n      \"enabled\": true,\n      \"environment\": {\n"
       "        \"VANTORIUM_DATA_DIR\": \"/d/data\"\n      },\n      \"type\": \"local\"\n    }\n"
       "  }\n}\n"},
      {McpClientId::Codex,
       "model = \"o3\"\n[mcp_servers.vantorium] # old\ncommand = "
       "\"x\"\n[mcp_servers.vantorium.env]\n"
       "A = \"1\"\n[mcp_servers.other]\ncommand = \"o\"\n\n",
       "model = \"o3\"\n\n[mcp_servers.other]\ncommand = \"o\"\n\n[mcp_servers.vantorium]\n"
       "args = []\ncommand = \"/opt/v/vantorium-mcp\"\n\n[mcp_servers.vantorium.env]\n"
       "VANTORIUM_DATA_DIR = \"/d/data\"\n"},
      {McpClientId::Codex, "",
       "[mcp_servers.vantorium]\nargs = []\ncommand = \"/opt/v/vantorium-mcp\"\n\n"
       "[mcp_servers.vantorium.env]\nVANTORIUM_DATA_DIR = \"/d/data\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    fs::remove_all(home());
    if (!c.before.empty()) fakes::write_file(config(c.client), c.before);
    ASSERT_TRUE(write(c.client));
    EXPECT_EQ(fakes::read_file(config(c.client)), c.after);
    EXPECT_EQ(files_beside(config(c.client), ".vantorium-backup-"), c.before.empty() ? 0 : 1);
    EXPECT_EQ(files_beside(config(c.client), ".vantorium-tmp-"), 0);
  }
  // Two writes within the second keep both backups.
  ASSERT_TRUE(write(McpClientId::Codex));
  ASSERT_TRUE(write(McpClientId::Codex));
  EXPECT_EQ(files_beside(config(McpClientId::Codex), ".vantorium-backup-"), 2);
}

TEST_F(McpInstall, AMalformedFileIsLeftUntouchedWithoutABackup) {
  const std::pair<std::string, std::string> cases[] = {
      {"\n  {\"mcpServers\": ",
       "the client config is not valid JSON (EOF while parsing a value at line 1 column 14); fix "
       "it and retry"},
      {"[]", "the client config is not a JSON object"},
      {R"({"mcpServers": []})", "\"mcpServers\" in the client config is not an object"},
  };
  for (const auto& [text, message] : cases) {
    fakes::write_file(config(McpClientId::Windsurf), text);
    const auto written = write(McpClientId::Windsurf);
    ASSERT_FALSE(written) << text;
    EXPECT_EQ(written.error(), engine::ApiError::invalid_input(message)) << written.error().message;
    EXPECT_EQ(fakes::read_file(config(McpClientId::Windsurf)), text);
    EXPECT_EQ(files_beside(config(McpClientId::Windsurf), ".vantorium-backup-"), 0);
  }
}

TEST_F(McpInstall, AFolderWhereTheFileBelongsFailsWithoutAThrow) {
  fs::create_directories(config(McpClientId::Cursor));
  const auto written = write(McpClientId::Cursor);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(),
            engine::ApiError(engine::ErrorCode::Internal, "cannot read " +
                                                              config(McpClientId::Cursor).string() +
                                                              ": " + std::strerror(EISDIR)));
  EXPECT_TRUE(fs::is_empty(config(McpClientId::Cursor)));
  EXPECT_EQ(files_beside(config(McpClientId::Cursor), ".vantorium-backup-"), 0);
}

TEST_F(McpInstall, ACodexFileThatIsNotTomlIsLeftUntouchedWithoutABackup) {
  const std::pair<std::string, std::string> cases[] = {
      {"[mcp_servers\n",
       "the client config is not valid TOML (Error while parsing table header: expected ']', "
       "saw '\\n' at line 1 column 13); fix it and retry"},
      {"mcp_servers = \"x\"\n", "\"mcp_servers\" in the client config is not a table"},
  };
  for (const auto& [text, message] : cases) {
    fakes::write_file(config(McpClientId::Codex), text);
    const auto written = write(McpClientId::Codex);
    ASSERT_FALSE(written) << text;
    EXPECT_EQ(written.error(), engine::ApiError::invalid_input(message)) << written.error().message;
    EXPECT_EQ(fakes::read_file(config(McpClientId::Codex)), text);
    EXPECT_EQ(files_beside(config(McpClientId::Codex), ".vantorium-backup-"), 0);
  }
}

TEST_F(McpInstall, ALinkIsFollowedAndItsTargetRewritten) {
  const fs::path target = dir.path() / "dotfiles/mcp.json";
  fakes::write_file(target, "{}");
  fs::create_directories(config(McpClientId::Cursor).parent_path());
  fs::create_symlink(target, config(McpClientId::Cursor));
  ASSERT_TRUE(write(McpClientId::Cursor));
  EXPECT_TRUE(fs::is_symlink(config(McpClientId::Cursor)));
  EXPECT_NE(fakes::read_file(target).find("VANTORIUM_DATA_DIR"), std::string::npos);
  EXPECT_EQ(files_beside(target, ".vantorium-backup-"), 1);
}

TEST(McpCliArgs, AreTheToolsOwnRegistrationLines) {
  EXPECT_EQ(
      claude_code_mcp_add_args("/b/vantorium-mcp", "/d"),
      (std::vector<std::string>{"mcp", "add", "--scope", "user", "--transport", "stdio", "--env",
                                "VANTORIUM_DATA_DIR=/d", "vantorium", "--", "/b/vantorium-mcp"}));
  EXPECT_EQ(codex_mcp_add_args("/b/vantorium-mcp", "/d"),
            (std::vector<std::string>{"mcp", "add", "vantorium", "--env", "VANTORIUM_DATA_DIR=/d",
                                      "--", "/b/vantorium-mcp"}));
  const auto folders = cli_search_folders("/a::/b", "/h");
  EXPECT_EQ(folders.front(), "/a");
  EXPECT_EQ(folders[1], "");
  EXPECT_EQ(folders[3], "/h/.local/bin");
  EXPECT_EQ(folders.back(), "/usr/local/bin");
}

// Fake "claude" tools: each records its arguments and ends as scripted.
struct McpCli : McpInstall {
  void fake_tool(std::string_view name, std::string_view ending) {
    const fs::path tool = bin() / name;
    fakes::write_file(tool, "#!/bin/sh\necho \"$*\" >> \"" + calls().string() + "\"\n" +
                                std::string(ending) + "\n");
    fs::permissions(tool, fs::perms::owner_all);
  }
  fs::path bin() const { return dir.path() / "bin"; }
  fs::path calls() const { return dir.path() / "calls.txt"; }
  std::vector<fs::path> folders() const { return {dir.path() / "missing", bin()}; }

  std::expected<std::string, engine::ApiError> install(std::chrono::nanoseconds deadline) {
    const auto req = request(McpClientId::ClaudeCode);
    return install_mcp_bridge(req, claude_code_cli(),
                              claude_code_mcp_add_args(req.bridge, req.data_dir), folders(),
                              deadline);
  }
};

TEST_F(McpCli, ATheToolThatSucceedsRegistersWithoutTouchingTheFile) {
  fake_tool("claude", "exit 0");
  fakes::LogCapture logs;
  EXPECT_EQ(install(kClientCliDeadline), "registered with `claude mcp add`");
  EXPECT_EQ(fakes::read_file(calls()),
            "mcp remove --scope user vantorium\nmcp add --scope user --transport stdio --env "
            "VANTORIUM_DATA_DIR=/d/data vantorium -- /opt/v/vantorium-mcp\n");
  EXPECT_FALSE(fs::exists(config(McpClientId::ClaudeCode)));
  EXPECT_TRUE(logs.with_message("CLI install failed; editing config").empty());
}

TEST_F(McpCli, AFailingToolFallsBackToTheFileWithOneWarning) {
  fake_tool("claude", "echo '  no such scope ' >&2\nexit 1");
  fakes::LogCapture logs;
  EXPECT_EQ(install(kClientCliDeadline), "updated " + config(McpClientId::ClaudeCode).string());
  const auto warnings = logs.with_message("CLI install failed; editing config");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(fakes::field(warnings[0], "error"), "no such scope");
  EXPECT_EQ(fakes::field(warnings[0], "cli"), "claude");
  EXPECT_NE(fakes::read_file(config(McpClientId::ClaudeCode)).find("\"type\": \"stdio\""),
            std::string::npos);
}

TEST_F(McpCli, AHangingToolIsKilledAtItsDeadline) {
  fake_tool("claude", "exec sleep 600");
  fakes::LogCapture logs;
  EXPECT_TRUE(install(std::chrono::milliseconds(300)));
  const auto warnings = logs.with_message("CLI install failed; editing config");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(fakes::field(warnings[0], "error"), "timed out");
  EXPECT_TRUE(fs::exists(config(McpClientId::ClaudeCode)));
}

TEST_F(McpCli, NoToolMeansTheFileWithoutAWarning) {
  fs::create_directories(bin() / "claude");  // a folder of that name does not count
  fakes::LogCapture logs;
  EXPECT_TRUE(install(kClientCliDeadline));
  EXPECT_TRUE(logs.with_message("CLI install failed; editing config").empty());
  EXPECT_TRUE(fs::exists(config(McpClientId::ClaudeCode)));
}

}  // namespace
}  // namespace vantorium_desktop_lib::mcp_install
