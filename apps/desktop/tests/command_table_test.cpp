#include "shell/commands/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "apps/desktop/tests/run_now.h"

#include "engine/core/default_host.h"
#include "platform/memory_secret_store.h"
#include "shell/bootstrap.h"
#include "shell/permissions.h"
#include "tests/fakes/temp_dir.h"

namespace vantorium_desktop_lib {
namespace {

const webview::Caller kMainPage{.window_label = "main", .local_page = true};

using testing::kRunNow;

std::optional<webview::CommandOutcome> invoke(std::shared_ptr<const DesktopState> state,
                                              std::string command, nlohmann::json args = {}) {
  std::optional<webview::CommandOutcome> replied;
  webview::Invocation invocation{
      .command = std::move(command),
      .args = args.is_null() ? nlohmann::json::object() : std::move(args),
      .reply = [&](webview::CommandOutcome outcome) { replied = std::move(outcome); }};
  if (!handle_invoke(std::move(state), kRunNow, invocation)) return std::nullopt;
  return replied;
}

TEST(CommandTable, HoldsTheThirtyOneCommandsEachGrantedToTheMainPageOnly) {
  std::set<std::string_view> names;
  for (const Command& command : command_table()) names.insert(command.name);
  EXPECT_EQ(names.size(), 31u);
  EXPECT_EQ(command_table().size(), 31u);
  for (std::string_view name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(command_permitted(name, kMainPage));
    EXPECT_FALSE(command_permitted(name, {.window_label = "main", .local_page = false}));
    EXPECT_FALSE(command_permitted(name, {.window_label = "other", .local_page = true}));
  }
  EXPECT_EQ(allow_permission("get_snapshot"), "allow-get-snapshot");
  for (std::string_view other :
       {"get-snapshot", "GET_SNAPSHOT", "get_snapshot ", "plugin:dialog|open"}) {
    EXPECT_FALSE(command_permitted(other, kMainPage)) << other;
  }
}

TEST(CommandTable, MatchesNamesByteForByte) {
  for (std::string name : {"Get_snapshot", "get_snapshot ", "get_snap", ""}) {
    EXPECT_FALSE(invoke(nullptr, name).has_value()) << name;
  }
}

TEST(CommandTable, AnswersWithTheErrorObjectBeforeTheStartAndForCommandsNotWiredYet) {
  const auto before_start = invoke(nullptr, "get_snapshot");
  ASSERT_TRUE(before_start && !*before_start);
  EXPECT_EQ(before_start->error(),
            (nlohmann::json{{"code", "internal"}, {"message", "Vantorium did not start"}}));

  fakes::TempDir dir;
  auto runtime = bootstrap_engine(dir.path() / "data", netkit::ProxyMode::direct(),
                                  std::make_shared<engine::DefaultHost>(),
                                  std::make_shared<platform::MemorySecretStore>());
  ASSERT_TRUE(runtime) << runtime.error().message();
  auto state = std::make_shared<DesktopState>();
  state->runtime = *std::move(runtime);

  const auto optimizer = invoke(state, "get_optimizer", {{"projectId", "1"}});
  ASSERT_TRUE(optimizer && !*optimizer);
  EXPECT_EQ(optimizer->error(),
            (nlohmann::json{{"code", "unsupported"},
                            {"message", "\"get_optimizer\" is not supported in this build yet"}}));

  const auto snapshot = invoke(state, "get_snapshot", {{"ignored", true}});
  ASSERT_TRUE(snapshot && *snapshot);
  const auto& value = std::get<nlohmann::json>(**snapshot);
  EXPECT_TRUE(value["projects"].is_array());
  EXPECT_TRUE(value["settings"].is_object());
}

TEST(CommandTable, WritesAnErrorHintOnlyWhenThereIsOne) {
  EXPECT_EQ(engine::to_json(engine::ApiError(engine::ErrorCode::NotFound, "no such project")),
            (nlohmann::json{{"code", "not_found"}, {"message", "no such project"}}));
  EXPECT_EQ(engine::to_json(engine::ApiError(engine::ErrorCode::ConsoleError, "connect",
                                             engine::ErrorAction::ConnectConsole)),
            (nlohmann::json{
                {"code", "console_error"}, {"message", "connect"}, {"action", "connect_console"}}));
}

}  // namespace
}  // namespace vantorium_desktop_lib
