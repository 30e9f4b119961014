/*
 * Tests adding and removing the program's MCP server entry in client config files under a
 * temporary home directory. It uses install_mcp_client_entry, uninstall_mcp_client_entry,
 * mcp_clients and codex_registered_command. JSON configs keep their other members and are
 * rewritten with sorted keys, two-space indentation and no trailing newline. In the Codex TOML
 * config, the vantorium tables are replaced as text and the new table is appended at the end.
 * Malformed files must fail with InvalidInput and keep their exact bytes.
 */
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/workflows/mcp_clients.h"
#include "engine/workflows/mcp_config.h"
#include "engine/workflows/mcp_entries.h"
#include "tests/fakes/temp_dir.h"

namespace engine::workflows {
namespace {

using api::McpClientId;

// Each test gets a fresh temporary home, so config files never carry over between tests.
class McpEntries : public ::testing::Test {
 protected:
  std::filesystem::path file(McpClientId client) const {
    // The config path is derived from the home and the client id only, the same way the code under
    // test finds it.
    return mcp_client_config_location(home_.path(), client).config_file;
  }

  fakes::TempDir home_;
  // Install does not require this path to exist. The stale check in the clients test uses a bridge
  // file that does exist instead.
  const std::filesystem::path bridge_ = "/opt/vantorium/vantorium-mcp";
};

// The old vantorium entry is replaced whole: "extra" is dropped and an empty args list is added.
// The other server and the top-level "zeta" survive, and keys come out sorted.
TEST_F(McpEntries, InstallKeepsOtherServersAndSortsMembers) {
  fakes::write_file(file(McpClientId::Cursor),
                    R"({"zeta": 1, "mcpServers": {"other": {"command": "x"},
                 "vantorium": {"command": "old", "extra": true}}})");
  ASSERT_TRUE(install_mcp_client_entry(home_.path(), McpClientId::Cursor, bridge_));
  EXPECT_EQ(fakes::read_file(file(McpClientId::Cursor)), R"({
  "mcpServers": {
    "other": {
      "command": "x"
    },
    "vantorium": {
      "args": [],
      "command": "/opt/vantorium/vantorium-mcp"
    }
  },
  "zeta": 1
})");
}

// Opencode uses a top-level "mcp" key, gives the command as a one-element list, and adds enabled
// and type members.
TEST_F(McpEntries, OpenCodeEntryHasACommandList) {
  ASSERT_TRUE(install_mcp_client_entry(home_.path(), McpClientId::Opencode, bridge_));
  EXPECT_EQ(fakes::read_file(file(McpClientId::Opencode)), R"({
  "mcp": {
    "vantorium": {
      "command": [
        "/opt/vantorium/vantorium-mcp"
      ],
      "enabled": true,
      "type": "local"
    }
  }
})");
}

// Install turns CRLF into LF. It removes the vantorium table, its .env subtable and the comment
// between them, appends a fresh table after the others, and escapes the command: the path /a\b"c
// is written with a doubled backslash and an escaped quote. Uninstall then removes only that
// appended table; the CRLF is not restored.
TEST_F(McpEntries, CodexInstallReplacesTheServerTablesOnly) {
  fakes::write_file(
      file(McpClientId::Codex),
      "[mcp_servers.a]\r\ncommand = \"a\"\n\n[mcp_servers.vantorium]\ncommand = \"old\"\n"
      "# note\n[mcp_servers.vantorium.env]\nX = \"1\"\n[mcp_servers.b]\ncommand = \"b\"\n");
  ASSERT_TRUE(install_mcp_client_entry(home_.path(), McpClientId::Codex, "/a\\b\"c"));
  EXPECT_EQ(fakes::read_file(file(McpClientId::Codex)),
            "[mcp_servers.a]\ncommand = \"a\"\n\n[mcp_servers.b]\ncommand = \"b\"\n"
            "[mcp_servers.vantorium]\ncommand = \"/a\\\\b\\\"c\"\nargs = []\n");
  ASSERT_TRUE(uninstall_mcp_client_entry(home_.path(), McpClientId::Codex));
  EXPECT_EQ(fakes::read_file(file(McpClientId::Codex)),
            "[mcp_servers.a]\ncommand = \"a\"\n\n[mcp_servers.b]\ncommand = \"b\"\n");
}

// A missing Codex file is created, and the appended table is preceded by an empty line.
TEST_F(McpEntries, CodexInstallIntoANewFileStartsWithAnEmptyLine) {
  ASSERT_TRUE(install_mcp_client_entry(home_.path(), McpClientId::Codex, bridge_));
  EXPECT_EQ(fakes::read_file(file(McpClientId::Codex)),
            "\n[mcp_servers.vantorium]\ncommand = \"/opt/vantorium/vantorium-mcp\"\nargs = []\n");
}

TEST_F(McpEntries, MalformedFilesAreLeftUntouched) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The three cases: mcpServers is not an object, the top level is not an object, and the text is
  // truncated. The parser's position appears in the third message.
  const Case cases[] = {
      {"{\"mcpServers\": [1]}", "\"mcpServers\" in client config is not an object"},
      {"[1, 2]", "client config is not a JSON object"},
      {"{\"mcpServers\": ", "cannot read " + file(McpClientId::Cursor).string() +
                                ": EOF while parsing a value at line 1 column 15"},
  };
  for (const Case& c : cases) {
    fakes::write_file(file(McpClientId::Cursor), c.text);
    const auto installed = install_mcp_client_entry(home_.path(), McpClientId::Cursor, bridge_);
    ASSERT_FALSE(installed) << c.text;
    EXPECT_EQ(installed.error().code, ErrorCode::InvalidInput);
    EXPECT_EQ(installed.error().message, c.message);
    // Each failure must leave the file exactly as written.
    EXPECT_EQ(fakes::read_file(file(McpClientId::Cursor)), c.text);
  }
}

TEST_F(McpEntries, UninstallRemovesOnlyTheEntry) {
  fakes::write_file(file(McpClientId::Windsurf),
                    R"({"mcpServers": {"vantorium": {"command": "x"}}, "a": [1]})");
  ASSERT_TRUE(uninstall_mcp_client_entry(home_.path(), McpClientId::Windsurf));
  // Removing the only server leaves an empty mcpServers object; the key itself is kept.
  EXPECT_EQ(fakes::read_file(file(McpClientId::Windsurf)),
            "{\n  \"a\": [\n    1\n  ],\n  \"mcpServers\": {}\n}");
  // A missing file is nothing to do and creates nothing.
  ASSERT_TRUE(uninstall_mcp_client_entry(home_.path(), McpClientId::ClaudeDesktop));
  // Checking the parent directory shows that nothing at all was created, not even folders.
  EXPECT_FALSE(std::filesystem::exists(file(McpClientId::ClaudeDesktop).parent_path()));
}

TEST_F(McpEntries, ALinkedConfigurationIsWrittenAtItsTarget) {
  const auto target = home_.path() / "dotfiles" / "cursor.json";
  fakes::write_file(target, "{}");
  std::filesystem::create_directories(file(McpClientId::Cursor).parent_path());
  // The client path is a symlink to a file elsewhere, and install must write through it and keep
  // the link.
  std::filesystem::create_symlink(target, file(McpClientId::Cursor));
  ASSERT_TRUE(install_mcp_client_entry(home_.path(), McpClientId::Cursor, bridge_));
  EXPECT_TRUE(std::filesystem::is_symlink(file(McpClientId::Cursor)));
  EXPECT_NE(fakes::read_file(target).find("vantorium-mcp"), std::string::npos);
}

TEST_F(McpEntries, ClientsReadReportsDetectedInstalledAndStale) {
  // Without a home directory there are no clients to report.
  EXPECT_TRUE(mcp_clients(std::nullopt, bridge_).empty());
  const auto bridge = home_.path() / "bin" / "vantorium-mcp";
  fakes::write_file(bridge, "");
  fakes::write_file(file(McpClientId::ClaudeCode), "{\"mcpServers\": ");  // broken: detected only
  fakes::write_file(file(McpClientId::Codex),
                    "[mcp_servers.vantorium]\ncommand = \"" + bridge.string() + "\"\n");
  fakes::write_file(file(McpClientId::Cursor),
                    R"({"mcpServers": {"vantorium": {"command": "/gone"}}})");
  fakes::write_file(file(McpClientId::Opencode), R"({"mcp": {"vantorium": {"command": []}}})");

  // Six clients come back, indexed by McpClientId's value. A ClaudeCode file that does not parse
  // counts as detected only. A Codex command equal to the bridge is installed and current.
  // Opencode's empty command list still counts as installed and not stale. Cursor's /gone, which
  // is neither the bridge nor an existing file, is stale. Windsurf has no file and is not
  // detected.
  const auto clients = mcp_clients(home_.path(), bridge);
  ASSERT_EQ(clients.size(), 6u);
  auto status = [&](McpClientId id) {
    const auto& c = clients[static_cast<std::size_t>(id)];
    return std::tuple(c.detected, c.installed, c.stale);
  };
  EXPECT_EQ(status(McpClientId::ClaudeCode), std::tuple(true, false, false));
  EXPECT_EQ(status(McpClientId::Codex), std::tuple(true, true, false));
  EXPECT_EQ(status(McpClientId::Opencode), std::tuple(true, true, false));
  EXPECT_EQ(status(McpClientId::Cursor), std::tuple(true, true, true));
  EXPECT_EQ(status(McpClientId::Windsurf), std::tuple(false, false, false));
  EXPECT_EQ(
      mcp_clients_json({clients[0]}),
      R"([{"id":"claude_code","name":"Claude Code","detected":true,"installed":false,"stale":false}])");
}

TEST(CodexRegisteredCommand, UndoesQuotesAndDoubledBackslashes) {
  // "commands" is not taken for "command", and leading spaces before the key are allowed. The C++
  // literal puts doubled backslashes in the text, and they come back as single ones.
  EXPECT_EQ(codex_registered_command("[mcp_servers.vantorium]\ncommands = 1\n"
                                     "  command = \"C:\\\\Apps\\\\b\"\n"),
            "C:\\Apps\\b");
  // A vantorium table without a command line gives nullopt.
  EXPECT_EQ(codex_registered_command("[mcp_servers.vantorium]\nargs = []\n"), std::nullopt);
}

}  // namespace
}  // namespace engine::workflows
