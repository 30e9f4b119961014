#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/commands/api_declaration.h"
#include "engine/commands/command_table.h"
#include "engine/ipc/command_methods.h"
#include "libs/engine/tests/engine_fixture.h"

namespace engine::testing {
namespace {

using nlohmann::json;

// What the declaration text's CommandMap says of one command: its
// arguments' names and types.
using DeclaredArgs = std::map<std::string, std::string>;

// The CommandMap of the declaration text, read back from its lines
// ("  name: { args: { a: T; b?: U }; result: R };"), in its order.
std::vector<std::pair<std::string, DeclaredArgs>> declared_commands() {
  const std::string text = commands::api_declaration_text();
  const std::string open = "export type CommandMap = {\n";
  std::size_t at = text.find(open) + open.size();
  std::vector<std::pair<std::string, DeclaredArgs>> commands;
  for (std::size_t end = text.find('\n', at); text.compare(at, 2, "};") != 0;
       at = end + 1, end = text.find('\n', at)) {
    const std::string line = text.substr(at, end - at);
    const std::string name = line.substr(2, line.find(':') - 2);
    const std::size_t args_at = line.find("{ args: ") + 8;
    std::string args = line.substr(args_at, line.find("; result: ") - args_at);
    DeclaredArgs declared;
    if (args != "Record<string, never>") {
      args = args.substr(2, args.size() - 4) + "; ";  // without "{ " and " }"
      for (std::size_t from = 0, to = args.find("; "); to != std::string::npos;
           from = to + 2, to = args.find("; ", from)) {
        const std::string member = args.substr(from, to - from);
        std::string key = member.substr(0, member.find(": "));
        if (key.ends_with('?')) key.pop_back();
        declared[key] = member.substr(member.find(": ") + 2);
      }
    }
    commands.emplace_back(name, std::move(declared));
  }
  return commands;
}

// A value the bridge accepts for a parameter of the declared type.
json valid_value(const std::string& type) {
  if (type == "Store") return "apple";
  if (type == "AssistantScope") return "keywords";
  if (type == "ImportFormat" || type == "ExportFormat") return "csv";
  if (type == "Action") return {{"type", "alerts.clear"}};
  if (type.starts_with("\"")) return type.substr(1, type.find('"', 1) - 1);
  EXPECT_EQ(type, "string");
  return "1";
}

class CommandTable : public EngineTest {
 protected:
  // The store clients reach no one: a search ends as a store error.
  CommandTable() : EngineTest(nullptr, unreachable_stores()) {}

  static EngineConfig unreachable_stores() {
    EngineConfig config;
    const std::string nowhere = "http://127.0.0.1:1";
    config.store_endpoints = {nowhere, nowhere, nowhere, nowhere};
    return config;
  }

  // The parameters the bridge reads for `method`: each failure names the
  // next one, which the next call gives, until the reply is no parameter
  // failure.
  std::vector<std::string> params_read(const std::string& method, const DeclaredArgs& declared) {
    const std::string prefix = "param \"";
    std::vector<std::string> names;
    json params = json::object();
    for (int call = 0; call <= 4; ++call) {
      const auto reply = ipc::run_bridge_method(*engine_, method, params, {});
      if (reply || !reply.error().message.starts_with(prefix)) break;
      const std::string& message = reply.error().message;
      const std::string name =
          message.substr(prefix.size(), message.find('"', prefix.size()) - prefix.size());
      names.push_back(name);
      const auto type = declared.find(name);
      if (type == declared.end()) break;
      params[name] = valid_value(type->second);
    }
    return names;
  }
};

TEST_F(CommandTable, EveryBridgeCommandIsDeclaredWithTheParametersTheBridgeReads) {
  const auto declared = declared_commands();
  ASSERT_EQ(declared.size(), 23u);
  for (std::string_view method : commands::bridge_method_names()) {
    const auto command =
        std::ranges::find(declared, method, &std::pair<std::string, DeclaredArgs>::first);
    ASSERT_NE(command, declared.end()) << method;
    std::vector<std::string> read = params_read(std::string(method), command->second);
    std::ranges::sort(read);
    std::vector<std::string> names;
    for (const auto& [name, type] : command->second) names.push_back(name);
    EXPECT_EQ(read, names) << method;
  }
}

// The host's commands are the shell's: the page calls them, the engine has
// no operation for them, the bridge knows them not, and the declaration's
// CommandMap, which types the engine's commands, leaves them out.
TEST_F(CommandTable, HostCommandsAreThePagesOnlyAndLeftOutOfTheCommandMap) {
  const auto declared = declared_commands();
  std::vector<std::string_view> hosts;
  for (const commands::Command& command : commands::command_table()) {
    const bool in_map =
        std::ranges::find(declared, std::string(command.name),
                          &std::pair<std::string, DeclaredArgs>::first) != declared.end();
    EXPECT_NE(in_map, command.host) << command.name;
    if (!command.host) continue;
    hosts.push_back(command.name);
    EXPECT_EQ(commands::find_page_command(command.name), &command);
    EXPECT_EQ(commands::find_bridge_command(command.name), nullptr) << command.name;
    EXPECT_EQ(command.call, nullptr) << command.name;
  }
  EXPECT_EQ(hosts, (std::vector<std::string_view>{
                       "app_info", "reveal_path", "open_external", "pick_import_file",
                       "run_ai_setup", "capture_window", "read_asc_key", "find_asc_keys"}));
  EXPECT_EQ(commands::command_table().size(), 31u);
}

TEST_F(CommandTable, CommandsOnlyThePageCallsAreNoBridgeMethods) {
  for (const std::string method :
       {"get_analytics", "alert_channels", "get_creative", "check_estimate", "localize_estimate"}) {
    EXPECT_EQ(ipc::run_bridge_method(*engine_, method, json::object(), {}).error(),
              ApiError(ErrorCode::NotFound, "unknown method \"" + method + "\""));
  }
}

}  // namespace
}  // namespace engine::testing
