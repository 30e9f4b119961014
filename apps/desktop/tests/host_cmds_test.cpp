#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "apps/desktop/tests/fake_app.h"
#include "apps/desktop/tests/run_now.h"
#include "shell/commands/asc_keys.h"
#include "shell/commands/host_cmds.h"
#include "shell/terminal/open_terminal.h"
#include "tests/fakes/scoped_env.h"
#include "tests/fakes/temp_dir.h"

namespace vantorium_desktop_lib::commands {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKeyText =
    "-----BEGIN PRIVATE KEY-----\nMIGT\n-----END PRIVATE KEY-----\n";
constexpr std::string_view kOutside =
    "only AuthKey_….p8 files from Downloads or Desktop can be read";

struct HostCommands : ::testing::Test {
  HostCommands() {
    state.app = &app;
    state.config.data_dir = dir.path() / "data";
    env.set("HOME", home().string());
  }

  fs::path home() const { return dir.path() / "home"; }

  webview::CommandOutcome page(std::string command,
                               nlohmann::json args = nlohmann::json::object()) {
    return testing::call_page_on(state, std::move(command), std::move(args));
  }

  nlohmann::json error_of(std::string command, nlohmann::json args) {
    auto outcome = page(std::move(command), std::move(args));
    return outcome ? nlohmann::json() : outcome.error();
  }

  nlohmann::json result_of(std::string command, nlohmann::json args = nlohmann::json::object()) {
    auto outcome = page(std::move(command), std::move(args));
    EXPECT_TRUE(outcome) << outcome.error();
    if (!outcome) return {};
    if (auto* text = std::get_if<webview::ResultText>(&*outcome)) {
      return nlohmann::json::parse(text->text);
    }
    return std::get<nlohmann::json>(*outcome);
  }

  fakes::TempDir dir;
  fakes::ScopedEnv env;
  desktop_tests::FakeApp app;
  DesktopState state;
};

TEST(AscKeyId, TakesOnlyAuthKeyFileNames) {
  EXPECT_EQ(asc_key_id_from_file_name("/x/AuthKey_abc123.p8"), "ABC123");
  EXPECT_EQ(asc_key_id_from_file_name("AuthKey_ABC123.p8"), "ABC123");
  for (const char* name : {"authkey_ABC.p8", "AuthKey_ABC.P8", "AuthKey_.p8", "AuthKey_AB-C.p8",
                           "AuthKey_ABC.p8.txt", "AuthKey_\xff.p8", "AuthKey_\xc3\xa9.p8"}) {
    EXPECT_EQ(asc_key_id_from_file_name(name), std::nullopt) << name;
  }
}

TEST_F(HostCommands, ReadsKeyFilesOnlyDirectlyInsideTheSearchFolders) {
  fakes::write_file(home() / "Desktop/AuthKey_B1.p8", kKeyText);
  fakes::write_file(home() / "Downloads/sub/AuthKey_C1.p8", kKeyText);
  fakes::write_file(home() / "elsewhere/AuthKey_D1.p8", kKeyText);
  fs::create_symlink(home() / "elsewhere/AuthKey_D1.p8", home() / "Downloads/AuthKey_D1.p8");
  fakes::write_file(home() / "Downloads/AuthKey_BIG.p8", std::string(kMaxAscKeyBytes + 1, 'k'));
  fakes::write_file(home() / "Downloads/AuthKey_MAX.p8",
                    std::string(kKeyText) + std::string(kMaxAscKeyBytes - kKeyText.size(), ' '));
  fakes::write_file(home() / "Downloads/AuthKey_PUB.p8", "-----BEGIN PUBLIC KEY-----\n");
  // Neither a folder nor a pipe under a key's name is read (nor waited on).
  fs::create_directories(home() / "Downloads/AuthKey_DIR.p8");
  ASSERT_EQ(::mkfifo((home() / "Downloads/AuthKey_FIFO.p8").c_str(), 0600), 0);

  const nlohmann::json read = result_of(
      "read_asc_key", {{"path", "  " + (home() / "Downloads/../Desktop/AuthKey_B1.p8").string()}});
  EXPECT_EQ(
      read.dump(),
      nlohmann::json({{"fileName", "AuthKey_B1.p8"}, {"keyId", "B1"}, {"text", kKeyText}}).dump());
  EXPECT_EQ(
      result_of("read_asc_key", {{"path", (home() / "Downloads/AuthKey_MAX.p8").string()}})["text"]
          .get<std::string>()
          .size(),
      kMaxAscKeyBytes);

  const std::pair<std::string, std::string> refused[] = {
      {"Downloads/sub/AuthKey_C1.p8", std::string(kOutside)},
      {"Downloads/AuthKey_D1.p8", std::string(kOutside)},
      {"Downloads/AuthKey_NONE.p8", std::string(kOutside)},
      {"Downloads/AuthKey_BIG.p8", "that file is too large to be an App Store Connect key"},
      {"Downloads/AuthKey_PUB.p8", "that file isn't a private key"},
      {"Downloads/AuthKey_DIR.p8", std::string(kOutside)},
      {"Downloads/AuthKey_FIFO.p8", std::string(kOutside)},
  };
  for (const auto& [path, message] : refused) {
    EXPECT_EQ(error_of("read_asc_key", {{"path", (home() / path).string()}}),
              (nlohmann::json{{"code", "invalid_input"}, {"message", message}}))
        << path;
  }
}

TEST_F(HostCommands, ListsKeyFilesByPathWithoutLinksOrFolders) {
  fakes::write_file(home() / "Downloads/AuthKey_A1.p8", kKeyText);
  fakes::write_file(home() / "Desktop/AuthKey_z2.p8", kKeyText);
  fakes::write_file(home() / "Desktop/AuthKey_B2.p8", "not read when listed");
  fakes::write_file(home() / "Desktop/notes.txt", "");
  fakes::write_file(home() / "Desktop/AuthKey_\xff.p8", kKeyText);  // a name that is not UTF-8
  fs::create_directories(home() / "Downloads/AuthKey_DIR.p8");
  fs::create_symlink(home() / "Desktop/AuthKey_B2.p8", home() / "Downloads/AuthKey_L.p8");

  const nlohmann::json found = result_of("find_asc_keys");
  ASSERT_EQ(found.size(), 3u) << found;
  EXPECT_EQ(found[0].dump(), nlohmann::json({{"path", (home() / "Desktop/AuthKey_B2.p8").string()},
                                             {"fileName", "AuthKey_B2.p8"},
                                             {"keyId", "B2"},
                                             {"folder", "Desktop"}})
                                 .dump());
  EXPECT_EQ(found[1]["keyId"], "Z2");
  EXPECT_EQ(found[2]["folder"], "Downloads");

  env.unset("HOME").unset("USERPROFILE");
  EXPECT_EQ(result_of("find_asc_keys"), nlohmann::json::array());
}

TEST_F(HostCommands, CaptureIsNotOfferedAndSaysWhatToDoInstead) {
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(error_of("capture_window", nlohmann::json::object()),
              (nlohmann::json{{"code", "unsupported"},
                              {"message",
                               "Window capture is not available on this platform; attach a "
                               "screenshot file instead."}}));
  }
}

TEST_F(HostCommands, AiSetupChecksItsArgumentsAndTheStep) {
  struct Case {
    nlohmann::json args;
    std::string message;
  };
  const Case cases[] = {
      {nlohmann::json::object(), R"("provider" is required)"},
      {{{"step", "install"}}, R"("provider" is required)"},
      {{{"provider", "codex"}}, R"("step" is required)"},
      {{{"provider", "codex"}, {"step", "finish"}}, "this step has no command for this provider"},
      {{{"provider", "claude_code"}, {"step", "finish"}},
       "this step has no command for this provider"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of("run_ai_setup", c.args),
              (nlohmann::json{{"code", "invalid_input"}, {"message", c.message}}))
        << c.args;
  }
  for (const auto& args : {nlohmann::json{{"provider", "Codex"}, {"step", "signin"}},
                           nlohmann::json{{"provider", "codex"}, {"step", "signin"}}}) {
    const std::string message = error_of("run_ai_setup", args)["message"];
    EXPECT_TRUE(
        message.starts_with(args["provider"] == "Codex" ? R"("provider": )" : R"("step": )"))
        << message;
  }
  EXPECT_EQ(setup_step_command(quor_core::AiProviderId::Ollama, engine::api::AiSetupStepId::Finish),
            "ollama pull qwen3:8b");
}

TEST_F(HostCommands, AiSetupWithoutATerminalGivesTheLineToRunByHand) {
  env.set("PATH", (dir.path() / "empty").string());
  EXPECT_EQ(
      error_of("run_ai_setup", {{"provider", "codex"}, {"step", {{"sign_in", nullptr}}}}),
      (nlohmann::json{{"code", "unsupported"},
                      {"message", "Could not open a terminal. Run this yourself: codex login"}}));
}

// A fake terminal records its arguments (whole, through a rename; PATH holds
// no tools then); the window's program is the first of the list found on
// PATH.
TEST_F(HostCommands, AiSetupRunsTheFixedLineInTheFirstTerminalFound) {
  const fs::path bin = dir.path() / "bin";
  const fs::path record = dir.path() / "args.txt";
  for (const char* name : {"konsole", "xterm"}) {
    fakes::write_file(bin / name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"" +
                                      record.string() + ".tmp\"\n/bin/mv \"" + record.string() +
                                      ".tmp\" \"" + record.string() + "\"\n");
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  env.set("PATH", (dir.path() / "missing").string() + ":" + bin.string());
  EXPECT_EQ(result_of("run_ai_setup", {{"provider", "opencode"}, {"step", "install"}}), nullptr);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(fakes::read_file(record),
            "-e|sh|-c|npm install -g opencode-ai\nexec \"${SHELL:-/bin/sh}\"|");
  EXPECT_EQ(terminal::terminal_args("gnome-terminal", "a; b")[3], "sh");
}

}  // namespace
}  // namespace vantorium_desktop_lib::commands
