/*
 * Tests writing an MCP server entry into each supported client's settings file, and the read-only
 * status list of those clients. Every test runs under a temporary home: the fixture maps a client
 * id to its settings path there, points the agent program search (PATH, root and installer
 * folders) below that home, and fixes the clock so backup names are predictable. JSON settings are
 * rewritten with sorted keys and two-space indents, the TOML settings go through a parser and
 * writer, and a write over an existing file leaves a backup. Failed reads leave files untouched
 * and show up either as an install error or as a per-client problem in the list.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "ai/agent_env.h"
#include "engine/views/mcp_clients.h"
#include "engine/workflows/codex_config.h"
#include "engine/workflows/mcp_config.h"
#include "engine/workflows/mcp_entries.h"
#include "quor-core/clock.h"
#include "tests/fakes/temp_dir.h"

namespace engine::workflows {
namespace {

using api::McpClientId;
using views::mcp_clients;
using views::mcp_clients_json;

class McpEntries : public ::testing::Test {
 protected:
  // Only the settings file path of the client's location is used; the file need not exist yet.
  std::filesystem::path file(McpClientId client) const {
    return mcp_client_config_location(home_.path(), client).config_file;
  }

  // Where the AI agents' programs are looked for: a PATH folder, the root
  // and the installer folders all below the test's home, never the
  // machine's own.
  ai::AgentEnv agents() const {
    return {.path = (home_.path() / "path").string(),
            .root = home_.path() / "root",
            .home = home_.path()};
  }
  std::vector<api::McpClientStatus> clients(
      const std::optional<std::filesystem::path>& bridge) const {
    // Statuses come back in client-id order, so the tests index the vector by casting an
    // McpClientId; there are six in all.
    return mcp_clients(home_.path(), bridge, agents());
  }
  // An agent's program at `below_home`.
  void put_program(const std::filesystem::path& below_home) const {
    // Writes a small shell script there; the detection tests place and remove these one at a time.
    fakes::write_file(home_.path() / below_home, "#!/bin/sh\n");
  }

  fakes::TempDir home_;
  const std::filesystem::path bridge_ = "/opt/vantorium/vantorium-mcp";
  // Read as milliseconds: the backup names below show 1700000000 seconds and 1700000000250000000
  // nanoseconds taken from this value.
  const quor_core::ManualClock clock_{1'700'000'000'250};
};

TEST_F(McpEntries, InstallKeepsOtherServersAndSortsMembers) {
  fakes::write_file(file(McpClientId::Cursor),
                    R"({"zeta": 1, "mcpServers": {"other": {"command": "x"},
                 "vantorium": {"command": "old", "extra": true}}})");
  // The old entry for our server is replaced as a whole, its "extra" member dropped, while the
  // other server and the unrelated top-level key stay; keys come out sorted and the new entry
  // gains an empty args list.
  ASSERT_TRUE(install_mcp_client_entry(home_.path(), McpClientId::Cursor, bridge_, clock_));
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

TEST_F(McpEntries, OpenCodeEntryHasACommandList) {
  // This client keeps servers under "mcp", with the command as a one-element list plus enabled and
  // type members, instead of command and args.
  ASSERT_TRUE(install_mcp_client_entry(home_.path(), McpClientId::Opencode, bridge_, clock_));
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

// Codex's file goes through a TOML parser and writer: whatever form the
// user's file has, the result parses, holds the one server table, and
// keeps every other value; uninstalling takes the server out of any form.
TEST_F(McpEntries, CodexFilesOfEveryTomlFormKeepTheirValues) {
  struct Case {
    std::string_view name;
    std::string before;
    std::string installed;    // the whole file afterwards
    std::string uninstalled;  // after uninstalling from `installed`
  };
  const std::string server =
      "[mcp_servers.vantorium]\nargs = []\ncommand = \"/opt/vantorium/vantorium-mcp\"\n";
  // Each case shows the writer's own form: the comment and the CRLF ending are dropped, dotted
  // keys become one table per server, a quoted header and its env sub-table go together, a literal
  // multi-line string comes back as an escaped basic string whose header-like line is left alone,
  // and the server table goes before arrays of tables; uninstalling leaves an empty [mcp_servers]
  // when nothing else was under it.
  const Case cases[] = {
      {"no file yet", "", server, "[mcp_servers]\n"},
      {"other tables and a comment",
       "model = \"o3\" # the default\n\n[mcp_servers.other]\r\ncommand = \"o\"\n",
       "model = \"o3\"\n\n[mcp_servers.other]\ncommand = \"o\"\n\n" + server,
       "model = \"o3\"\n\n[mcp_servers.other]\ncommand = \"o\"\n"},
      {"an inline table", "mcp_servers = { other = { command = \"x\" } }\n",
       "mcp_servers = { other = { command = \"x\" }, vantorium = { args = [], command = "
       "\"/opt/vantorium/vantorium-mcp\" } }\n",
       "mcp_servers = { other = { command = \"x\" } }\n"},
      {"a quoted header with a sub-table",
       "[mcp_servers.\"vantorium\"]\ncommand = \"old\"\n[mcp_servers.\"vantorium\".env]\nA = "
       "\"1\"\n",
       server, "[mcp_servers]\n"},
      {"dotted keys under [mcp_servers]",
       "[mcp_servers]\nvantorium.command = \"old\"\nother.command = \"o\"\n",
       "[mcp_servers.other]\ncommand = \"o\"\n\n" + server,
       "[mcp_servers.other]\ncommand = \"o\"\n"},
      {"a multi-line string holding the header line",
       "notes = '''\n[mcp_servers.vantorium]\ncommand = \"x\"\n'''\n",
       "notes = \"\"\"[mcp_servers.vantorium]\ncommand = \\\"x\\\"\n\"\"\"\n\n" + server,
       "notes = \"\"\"[mcp_servers.vantorium]\ncommand = \\\"x\\\"\n\"\"\"\n\n[mcp_servers]\n"},
      {"numbers, dates and arrays of tables",
       "a = 0.1\nb = 1979-05-27T07:32:00Z\nc = 0x1F\n[[profiles]]\nname = \"x\"\n",
       "a = 0.1\nb = 1979-05-27T07:32:00Z\nc = 0x1F\n\n" + server +
           "\n[[profiles]]\nname = \"x\"\n",
       "a = 0.1\nb = 1979-05-27T07:32:00Z\nc = 0x1F\n\n[mcp_servers]\n\n[[profiles]]\nname = "
       "\"x\"\n"},
  };
  // Counts the backups beside the settings file by their name prefix.
  const auto backups = [&] {
    int count = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(file(McpClientId::Codex).parent_path())) {
      count += entry.path().filename().string().starts_with("config.toml.vantorium-backup-");
    }
    return count;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the folder each round resets both the settings file and the backup count.
    std::filesystem::remove_all(home_.path() / ".codex");
    if (!c.before.empty()) fakes::write_file(file(McpClientId::Codex), c.before);
    ASSERT_TRUE(install_mcp_client_entry(home_.path(), McpClientId::Codex, bridge_, clock_));
    EXPECT_EQ(fakes::read_file(file(McpClientId::Codex)), c.installed);
    EXPECT_EQ(codex_registration(c.installed).command, bridge_.string());
    // Index 1 is this client's slot in the list; the file just written must read back as
    // installed.
    EXPECT_TRUE(clients(bridge_)[1].installed);

    // Uninstall always rewrites the file install just wrote, so it always leaves a backup; install
    // leaves one only when a file existed before, which gives the 1 or 2 checked below.
    ASSERT_TRUE(uninstall_mcp_client_entry(home_.path(), McpClientId::Codex, clock_));
    EXPECT_EQ(fakes::read_file(file(McpClientId::Codex)), c.uninstalled);
    EXPECT_FALSE(codex_registration(c.uninstalled).installed);
    // Every write over an existing file kept the text it replaced.
    EXPECT_EQ(backups(), c.before.empty() ? 1 : 2);
  }
}

// A backup is named by the time on the clock; a second one within the same
// second adds the process and the nanoseconds, and no temporary file stays.
TEST_F(McpEntries, BackupsAreNamedByTheClock) {
  fakes::write_file(file(McpClientId::Cursor), "{}");
  ASSERT_TRUE(install_mcp_client_entry(home_.path(), McpClientId::Cursor, bridge_, clock_));
  const std::string installed = fakes::read_file(file(McpClientId::Cursor));
  // The clock never moves, so both writes fall in the same second and the second backup needs a
  // longer name.
  ASSERT_TRUE(uninstall_mcp_client_entry(home_.path(), McpClientId::Cursor, clock_));

  std::map<std::string, std::string> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(file(McpClientId::Cursor).parent_path())) {
    files[entry.path().filename().string()] = fakes::read_file(entry.path());
  }
  // The plain seconds name is taken, so the second backup adds the process id and the clock in
  // nanoseconds.
  const std::string second =
      fmt::format("mcp.json.vantorium-backup-1700000000-{}-1700000000250000000", ::getpid());
  // An exact listing of the folder: the settings file, two backups holding the texts they
  // replaced, and nothing else left behind.
  EXPECT_EQ(files, (std::map<std::string, std::string>{
                       {"mcp.json", fakes::read_file(file(McpClientId::Cursor))},
                       {"mcp.json.vantorium-backup-1700000000", "{}"},
                       {second, installed},
                   }));
}

TEST_F(McpEntries, ACodexFileThatDoesNotReadIsLeftUntouched) {
  // A header missing its bracket fails to parse, and the message carries the parser's line and
  // column; a top-level mcp_servers that is a number parses but is not a table. Both are invalid
  // input.
  const std::pair<std::string, std::string> cases[] = {
      {"[mcp_servers\n", "cannot read " + file(McpClientId::Codex).string() +
                             ": Error while parsing table header: expected ']', saw '\\n' at "
                             "line 1 column 13"},
      {"mcp_servers = 1\n", "\"mcp_servers\" in client config is not a table"},
  };
  for (const auto& [text, message] : cases) {
    fakes::write_file(file(McpClientId::Codex), text);
    const auto installed =
        install_mcp_client_entry(home_.path(), McpClientId::Codex, bridge_, clock_);
    ASSERT_FALSE(installed) << text;
    EXPECT_EQ(installed.error(), ApiError::invalid_input(message));
    EXPECT_EQ(fakes::read_file(file(McpClientId::Codex)), text);
  }
  // Uninstalling cannot find the entry in text that does not parse: the
  // file stays as it is.
  fakes::write_file(file(McpClientId::Codex), "[mcp_servers.vantorium]\ncommand = \n");
  // Uninstall reports success on text it cannot parse and leaves it unchanged; the list then shows
  // the client as not installed.
  EXPECT_TRUE(uninstall_mcp_client_entry(home_.path(), McpClientId::Codex, clock_));
  EXPECT_EQ(fakes::read_file(file(McpClientId::Codex)), "[mcp_servers.vantorium]\ncommand = \n");
  EXPECT_FALSE(clients(bridge_)[1].installed);
}

TEST_F(McpEntries, NewFilesAreTheOwnersAloneAndOldOnesKeepTheirMode) {
  // With umask 022 alone a new file would be readable by group and others; the check below shows
  // it is created owner read/write only. The old umask is put back at the end.
  const mode_t umask_before = ::umask(022);
  ASSERT_TRUE(install_mcp_client_entry(home_.path(), McpClientId::Cursor, bridge_, clock_));
  EXPECT_EQ(std::filesystem::status(file(McpClientId::Cursor)).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A rewrite of an existing file keeps the mode it had, 0640 here.
  std::filesystem::permissions(file(McpClientId::Cursor), std::filesystem::perms(0640));
  ASSERT_TRUE(uninstall_mcp_client_entry(home_.path(), McpClientId::Cursor, clock_));
  EXPECT_EQ(std::filesystem::status(file(McpClientId::Cursor)).permissions(),
            std::filesystem::perms(0640));
  ::umask(umask_before);
}

TEST_F(McpEntries, MalformedFilesAreLeftUntouched) {
  struct Case {
    std::string text;
    std::string message;
  };
  // A wrong type for mcpServers, a top-level array, and truncated JSON whose message carries the
  // parser's line and column.
  const Case cases[] = {
      {"{\"mcpServers\": [1]}", "\"mcpServers\" in client config is not an object"},
      {"[1, 2]", "client config is not a JSON object"},
      {"{\"mcpServers\": ", "cannot read " + file(McpClientId::Cursor).string() +
                                ": EOF while parsing a value at line 1 column 15"},
  };
  for (const Case& c : cases) {
    fakes::write_file(file(McpClientId::Cursor), c.text);
    const auto installed =
        install_mcp_client_entry(home_.path(), McpClientId::Cursor, bridge_, clock_);
    ASSERT_FALSE(installed) << c.text;
    EXPECT_EQ(installed.error().code, ErrorCode::InvalidInput);
    EXPECT_EQ(installed.error().message, c.message);
    // The file still holds the text it had before the failed install.
    EXPECT_EQ(fakes::read_file(file(McpClientId::Cursor)), c.text);
  }
}

TEST_F(McpEntries, UninstallRemovesOnlyTheEntry) {
  fakes::write_file(file(McpClientId::Windsurf),
                    R"({"mcpServers": {"vantorium": {"command": "x"}}, "a": [1]})");
  ASSERT_TRUE(uninstall_mcp_client_entry(home_.path(), McpClientId::Windsurf, clock_));
  // The emptied mcpServers object stays, and the sorted output puts "a" before it.
  EXPECT_EQ(fakes::read_file(file(McpClientId::Windsurf)),
            "{\n  \"a\": [\n    1\n  ],\n  \"mcpServers\": {}\n}");
  // A missing file is nothing to do and creates nothing.
  ASSERT_TRUE(uninstall_mcp_client_entry(home_.path(), McpClientId::ClaudeDesktop, clock_));
  // A missing file is left missing: not even the client's folder is made.
  EXPECT_FALSE(std::filesystem::exists(file(McpClientId::ClaudeDesktop).parent_path()));
}

TEST_F(McpEntries, ALinkedConfigurationIsWrittenAtItsTarget) {
  const auto target = home_.path() / "dotfiles" / "cursor.json";
  fakes::write_file(target, "{}");
  std::filesystem::create_directories(file(McpClientId::Cursor).parent_path());
  std::filesystem::create_symlink(target, file(McpClientId::Cursor));
  // The link stays a link; the new text lands in the file it points to.
  ASSERT_TRUE(install_mcp_client_entry(home_.path(), McpClientId::Cursor, bridge_, clock_));
  EXPECT_TRUE(std::filesystem::is_symlink(file(McpClientId::Cursor)));
  EXPECT_NE(fakes::read_file(target).find("vantorium-mcp"), std::string::npos);
}

TEST_F(McpEntries, ClientsReadReportsDetectedInstalledAndStale) {
  // With no home there is nothing to list.
  EXPECT_TRUE(mcp_clients(std::nullopt, bridge_, agents()).empty());
  const auto bridge = home_.path() / "bin" / "vantorium-mcp";
  fakes::write_file(bridge, "");
  // The program on the PATH makes this client detected, but its broken JSON cannot show an entry,
  // so it is not installed.
  fakes::write_file(file(McpClientId::ClaudeCode), "{\"mcpServers\": ");  // broken: detected only
  fakes::write_file(file(McpClientId::Codex),
                    "[mcp_servers.vantorium]\ncommand = \"" + bridge.string() + "\"\n");
  fakes::write_file(file(McpClientId::Cursor),
                    R"({"mcpServers": {"vantorium": {"command": "/gone"}}})");
  fakes::write_file(file(McpClientId::Opencode), R"({"mcp": {"vantorium": {"command": []}}})");
  for (const std::string_view program : {"claude", "codex", "opencode"}) {
    put_program(std::filesystem::path("path") / program);
  }

  // An entry whose command is the existing bridge is installed and current; one pointing at
  // "/gone" is installed but stale; an entry with an empty command list still counts as installed
  // and not stale; a client with neither file, folder nor program is all false.
  const auto listed = clients(bridge);
  ASSERT_EQ(listed.size(), 6u);
  auto status = [&](McpClientId id) {
    const auto& c = listed[static_cast<std::size_t>(id)];
    return std::tuple(c.detected, c.installed, c.stale);
  };
  EXPECT_EQ(status(McpClientId::ClaudeCode), std::tuple(true, false, false));
  EXPECT_EQ(status(McpClientId::Codex), std::tuple(true, true, false));
  EXPECT_EQ(status(McpClientId::Opencode), std::tuple(true, true, false));
  EXPECT_EQ(status(McpClientId::Cursor), std::tuple(true, true, true));
  EXPECT_EQ(status(McpClientId::Windsurf), std::tuple(false, false, false));
  // The list's JSON uses snake_case ids and display names, and leaves out "problem" when there is
  // none.
  EXPECT_EQ(
      mcp_clients_json({listed[0]}),
      R"([{"id":"claude_code","name":"Claude Code","detected":true,"installed":false,"stale":false}])");
}

// Claude Code, Codex and OpenCode are on this computer where the AI
// settings find their program: on the PATH and in the installer folders
// beyond it, whether or not the client has written its settings yet. Its
// settings alone are not the program.
TEST_F(McpEntries, TheAgentsAreFoundWhereTheAiSettingsFindThem) {
  struct Case {
    std::string_view where;
    McpClientId client;
    std::filesystem::path program;  // below the home
  };
  const Case cases[] = {
      {"on the PATH", McpClientId::ClaudeCode, "path/claude"},
      {"in its own installer's versions", McpClientId::ClaudeCode,
       ".local/share/claude/versions/2.1.3"},
      {"in npm's folder", McpClientId::ClaudeCode, ".npm-global/bin/claude"},
      {"in nvm's folder", McpClientId::Codex, ".nvm/versions/node/v22.11.0/bin/codex"},
      {"in the system's folder", McpClientId::Codex, "root/usr/bin/codex"},
      {"in its own installer's folder", McpClientId::Opencode, ".opencode/bin/opencode"},
  };
  // Only these three are found by their program; the others are found by their folder.
  const McpClientId agents[] = {McpClientId::ClaudeCode, McpClientId::Codex, McpClientId::Opencode};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    put_program(c.program);
    const auto listed = clients(bridge_);
    for (const McpClientId agent : agents) {
      // Exactly one agent is detected per case: the one whose program was just placed.
      EXPECT_EQ(listed[static_cast<std::size_t>(agent)].detected, agent == c.client)
          << listed[static_cast<std::size_t>(agent)].name;
    }
    // Removed so that the next case starts with no program anywhere.
    std::filesystem::remove(home_.path() / c.program);
  }

  std::filesystem::create_directories(home_.path() / ".claude");
  fakes::write_file(file(McpClientId::ClaudeCode), "{}");
  std::filesystem::create_directories(home_.path() / ".codex");
  // A settings file or folder without the program leaves an agent undetected.
  EXPECT_FALSE(clients(bridge_)[0].detected);
  EXPECT_FALSE(clients(bridge_)[1].detected);
  // The clients that are no AI agent are still found by their folder.
  std::filesystem::create_directories(home_.path() / ".cursor");
  EXPECT_TRUE(clients(bridge_)[static_cast<std::size_t>(McpClientId::Cursor)].detected);
}

// A folder where a client's configuration file belongs, or a file that
// cannot be read, must neither throw out of the reader nor be touched.
TEST_F(McpEntries, AnUnreadableConfigurationIsAProblemNotACrash) {
  put_program("path/codex");
  for (const McpClientId client : {McpClientId::Cursor, McpClientId::Codex}) {
    SCOPED_TRACE(static_cast<int>(client));
    // A directory where the settings file belongs; for the first client this also creates its
    // folder, which detects it, while the second is detected by the program placed above.
    std::filesystem::create_directories(file(client));
    const auto read = read_config_text(file(client));
    ASSERT_FALSE(read);
    // The reader passes the system's error number through, EISDIR here.
    EXPECT_EQ(read.error().code, EISDIR);

    const auto status = clients(bridge_)[static_cast<std::size_t>(client)];
    EXPECT_TRUE(status.detected);
    EXPECT_FALSE(status.installed);
    // The list turns the read failure into a problem text instead of throwing.
    EXPECT_EQ(status.problem, file(client).string() +
                                  " is a folder where a settings file belongs. Move it aside to "
                                  "add Vantorium here.");

    const auto installed = install_mcp_client_entry(home_.path(), client, bridge_, clock_);
    ASSERT_FALSE(installed);
    // Install reports the read failure as Internal with the system's message, unlike the
    // invalid-input errors for text that does not parse.
    EXPECT_EQ(installed.error().code, ErrorCode::Internal);
    EXPECT_EQ(installed.error().message,
              "cannot read " + file(client).string() + ": " + std::strerror(EISDIR));
    // Uninstall succeeds and leaves the directory in place and empty.
    EXPECT_TRUE(uninstall_mcp_client_entry(home_.path(), client, clock_));
    EXPECT_TRUE(std::filesystem::is_directory(file(client)));
    EXPECT_TRUE(std::filesystem::is_empty(file(client)));
  }
  // The list's JSON carries the problem only where there is one.
  const std::string json = mcp_clients_json(clients(bridge_));
  // The entry with a problem carries it right after "stale"; the entry without one ends at
  // "stale".
  EXPECT_NE(json.find(R"("stale":false,"problem":")" + file(McpClientId::Codex).string()),
            std::string::npos);
  EXPECT_NE(json.find(R"({"id":"claude_code","name":"Claude Code","detected":false,)"
                      R"("installed":false,"stale":false})"),
            std::string::npos);

  // A file that is not UTF-8 is a problem too, with the reader's words.
  fakes::write_file(file(McpClientId::Windsurf), "{\"a\": \"\xff\"}");
  // Index 5: an invalid UTF-8 byte gives a problem that quotes the reader's own words.
  EXPECT_EQ(clients(bridge_)[5].problem,
            file(McpClientId::Windsurf).string() +
                " cannot be read (stream did not contain valid UTF-8). Fix or move it to add "
                "Vantorium here.");
}

}  // namespace
}  // namespace engine::workflows
