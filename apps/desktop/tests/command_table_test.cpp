/*
 * Tests the shell's command gate and its page dispatch. It covers which registry commands the page
 * may call and from which caller, and checks that the shell's host bodies answer host commands. It
 * also covers how names are matched, what a call answers before and after the engine starts, an
 * optimizer round trip through dispatch, and how engine errors turn into JSON. started_state
 * builds a real engine on a temporary folder with in-memory secrets for the tests that need one.
 */
#include "shell/commands/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "apps/desktop/tests/run_now.h"

#include "engine/commands/command_table.h"
#include "engine/core/default_host.h"
#include "platform/memory_secret_storage.h"
#include "shell/bootstrap.h"
#include "shell/permissions.h"
#include "storage/repos/projects.h"
#include "tests/fakes/temp_dir.h"

namespace vantorium_desktop_lib {
namespace {

// The caller the page commands are granted to: window label "main" showing a local page.
const webview::Caller kMainPage{.window_label = "main", .local_page = true};

using testing::call_page;

// The shell's state with an engine started on a data folder in `dir`; null
// (and a failed test) when it does not start.
std::shared_ptr<DesktopState> started_state(const fakes::TempDir& dir) {
  auto runtime = bootstrap_engine(dir.path() / "data", netkit::ProxyMode::direct(),
                                  std::make_shared<engine::DefaultHost>(),
                                  std::make_shared<platform::MemorySecretStorage>());
  // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns a
  // value; callers then ASSERT on the null.
  EXPECT_TRUE(runtime) << runtime.error().message();
  if (!runtime) return nullptr;
  auto state = std::make_shared<DesktopState>();
  state->runtime = *std::move(runtime);
  return state;
}

// The page may call the registry's page commands, each from the main
// window's packaged page only, and nothing else: not the bridge's own
// methods, nor a name that differs by a byte.
TEST(CommandTable, GrantsTheMainPageTheRegistrysPageCommandsOnly) {
  std::set<std::string_view> granted;
  for (const engine::commands::Command& command : engine::commands::command_table()) {
    SCOPED_TRACE(command.name);
    // A command is granted exactly when the registry marks it for the page transport; a non-local
    // page or another window is refused for every command.
    EXPECT_EQ(command_permitted(command.name, kMainPage), command.transports.page);
    if (command.transports.page) granted.insert(command.name);
    EXPECT_FALSE(command_permitted(command.name, {.window_label = "main", .local_page = false}));
    EXPECT_FALSE(command_permitted(command.name, {.window_label = "other", .local_page = true}));
  }
  // The count is fixed, so adding or removing a page command in the registry means changing this
  // number.
  EXPECT_EQ(granted.size(), 31u);
  EXPECT_TRUE(granted.contains("list_alerts") && granted.contains("update_status"));
  for (std::string_view other :
       {"get-snapshot", "GET_SNAPSHOT", "get_snapshot ", "plugin:dialog|open", "wait"}) {
    EXPECT_FALSE(command_permitted(other, kMainPage)) << other;
  }
}

// Every body the shell supplies answers a host command of the registry.
TEST(CommandTable, HostBodiesBelongToHostCommands) {
  for (const HostBody& host : host_bodies()) {
    const auto* command = engine::commands::find_page_command(host.name);
    ASSERT_NE(command, nullptr) << host.name;
    EXPECT_TRUE(command->host) << host.name;
    EXPECT_NE(host.body, nullptr) << host.name;
  }
}

TEST(CommandTable, MatchesNamesByteForByte) {
  for (std::string name : {"Get_snapshot", "get_snapshot ", "get_snap", ""}) {
    // A nullopt reply means the name matched no command, even with no state to run on.
    EXPECT_FALSE(call_page(nullptr, name).has_value()) << name;
  }
}

TEST(CommandTable, AnswersWithTheErrorObjectBeforeTheStart) {
  const auto before_start = call_page(nullptr, "get_snapshot");
  // The reply is engaged but holds an error: the command exists, but there is no started engine.
  ASSERT_TRUE(before_start && !*before_start);
  EXPECT_EQ(before_start->error(),
            (nlohmann::json{{"code", "internal"}, {"message", "Vantorium did not start"}}));

  fakes::TempDir dir;
  const auto state = started_state(dir);
  ASSERT_TRUE(state);

  // get_snapshot ignores arguments it does not use.
  const auto snapshot = call_page(state, "get_snapshot", {{"ignored", true}});
  ASSERT_TRUE(snapshot && *snapshot);
  const auto& value = std::get<nlohmann::json>(**snapshot);
  EXPECT_TRUE(value["projects"].is_array());
  EXPECT_TRUE(value["settings"].is_object());
}

// The page edits the optimizer through the dispatch command and reads it
// back with its members in declaration order.
TEST(CommandTable, ThePageEditsAndReadsTheOptimizer) {
  fakes::TempDir dir;
  const auto state = started_state(dir);
  ASSERT_TRUE(state);
  // The project is inserted straight into the repository under the database lock, so its id is
  // whatever the repository assigns.
  const auto project = [&] {
    auto lock = state->engine().db().lock();
    namespace repos = storage::repos;
    return repos::insert_project(
        **lock,
        repos::NewProject(quor_core::Store::Apple, repos::ProjectKind::Mine, "Focus", "us")
            .with_store_app_id("571800810"),
        quor_core::TimePoint{});
  }();
  ASSERT_TRUE(project) << project.error().message();
  const std::string p = std::to_string(project->id);

  const auto added = call_page(state, "dispatch",
                               {{"action",
                                 {{"type", "optimizer.option.add"},
                                  {"projectId", p},
                                  {"listing", {{"locale", "xx"}, {"title", "Focus"}}}}}});
  ASSERT_TRUE(added && *added) << added->error().dump();
  // dispatch answers a JSON null on success.
  EXPECT_EQ(std::get<nlohmann::json>(**added), nullptr);

  // The spaces around the id are trimmed before it is read.
  const auto read = call_page(state, "get_optimizer", {{"projectId", " " + p + " "}});
  ASSERT_TRUE(read && *read) << read->error().dump();
  // get_optimizer replies with ready-made text, so member order is checked on the text rather than
  // on parsed JSON.
  const std::string& text = std::get<webview::ResultText>(**read).text;
  EXPECT_TRUE(text.starts_with(R"({"projectId":")" + p + R"(","store":"apple","step":"options",)"))
      << text;
  EXPECT_EQ(nlohmann::json::parse(text)["options"][0]["id"], "opt-1");

  // A non-numeric id is refused as invalid input rather than looked up.
  const auto refused = call_page(state, "get_optimizer", {{"projectId", "p1"}});
  ASSERT_TRUE(refused && !*refused);
  EXPECT_EQ(refused->error(),
            (nlohmann::json{{"code", "invalid_input"}, {"message", "invalid project id \"p1\""}}));
}

TEST(CommandTable, WritesAnErrorHintOnlyWhenThereIsOne) {
  // The action member is written only when the error carries an action.
  EXPECT_EQ(engine::to_json(engine::ApiError(engine::ErrorCode::NotFound, "no such project")),
            (nlohmann::json{{"code", "not_found"}, {"message", "no such project"}}));
  EXPECT_EQ(engine::to_json(engine::ApiError(engine::ErrorCode::ConsoleError, "connect",
                                             engine::ErrorAction::ConnectConsole)),
            (nlohmann::json{
                {"code", "console_error"}, {"message", "connect"}, {"action", "connect_console"}}));
}

}  // namespace
}  // namespace vantorium_desktop_lib
