/*
 * Drives the startup hook with a FakeApp and a data folder chosen per case, checking both ends of
 * startup. Failing cases build a broken data folder on disk and expect no state, a titled error
 * dialog whose text names the cause, and exit code 1 only once the dialog is closed. The success
 * case first saves a theme into the settings database and expects the window's page scheme to
 * follow it.
 */
#include "shell/setup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "apps/desktop/tests/fake_app.h"
#include "engine/settings/settings_storage.h"
#include "shell/desktop_state.h"
#include "storage/db.h"
#include "tests/fakes/temp_dir.h"

namespace vantorium_desktop_lib {
namespace {

// Points startup at the given folder: XDG_DATA_HOME is unset and HOME names a folder that should
// not exist, so no other data location can be picked up.
StartupEnv env_with_data_dir(const std::filesystem::path& data_dir) {
  return {.data_dir = data_dir.string(),
          .proxy = "direct",
          .xdg_data_home = std::nullopt,
          .home = "/nonexistent"};
}

TEST(StartupSequence, AFailedStartShowsTheDialogAndEndsWithOneWhenItIsClosed) {
  fakes::TempDir dir;
  const auto broken_config = dir.path() / "broken";
  std::filesystem::create_directories(broken_config);
  std::ofstream(broken_config / "config.json") << "{";
  // A regular file, so a data folder nested under it can be neither read nor created.
  const auto file_in_the_way = dir.path() / "file";
  std::ofstream(file_in_the_way) << "";
  // The database path exists but is a folder, so the config step finds no config.json and passes,
  // and opening the database fails.
  const auto database_in_the_way = dir.path() / "db-is-a-folder";
  std::filesystem::create_directories(database_in_the_way / "vantorium.db");
  // A link to nowhere: no config.json is found there, and no folder can be
  // made in its place.
  const auto dangling = dir.path() / "dangling";
  std::filesystem::create_directory_symlink(dir.path() / "nowhere" / "deeper", dangling);

  struct Case {
    std::filesystem::path data_dir;
    std::string cause_prefix;
  };
  const Case cases[] = {
      {broken_config,
       "cannot read " + (broken_config / "config.json").string() + ": EOF while parsing"},
      {file_in_the_way / "data",
       "cannot read " + (file_in_the_way / "data" / "config.json").string()},
      {database_in_the_way, "cannot open the database: "},
      {dangling, "cannot create the data folder " + dangling.string() + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data_dir);
    desktop_tests::FakeApp app;
    // Null means startup failed, and the dialog must already be showing when the hook returns.
    EXPECT_EQ(run_setup_hook(app, env_with_data_dir(c.data_dir), true), nullptr);
    EXPECT_EQ(app.dialog_title, "Vantorium");
    ASSERT_TRUE(app.dialog_text.has_value());
    EXPECT_TRUE(app.dialog_text->starts_with("Vantorium could not start.\n\n" + c.cause_prefix))
        << *app.dialog_text;
    EXPECT_FALSE(app.exit_code.has_value());  // not before the user closes it
    app.close_dialog();
    EXPECT_EQ(app.exit_code, 1);
  }
}

TEST(StartupSequence, TheWindowShowsTheSavedThemesBackgroundBeforeThePageLoads) {
  using webview::PageScheme;
  const struct {
    const char* saved;  // nullptr: never saved
    PageScheme shown;
  } kCases[] = {{nullptr, PageScheme::System},
                {"system", PageScheme::System},
                {"light", PageScheme::Light},
                {"dark", PageScheme::Dark}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.saved ? c.saved : "never saved");
    fakes::TempDir dir;
    if (c.saved) {
      auto db = storage::open_database(storage::database_file(dir.path()));
      ASSERT_TRUE(db) << db.error().message();
      const auto saved = engine::settings::settings_save(*db, {{"theme", c.saved}}, {});
      ASSERT_TRUE(saved) << saved.error().message;
    }
    desktop_tests::FakeApp app;
    const auto state = run_setup_hook(app, env_with_data_dir(dir.path()), true);
    ASSERT_NE(state, nullptr) << app.dialog_text.value_or("");
    EXPECT_EQ(app.page_scheme, c.shown);
    state->runtime->request_stop();
  }
}

}  // namespace
}  // namespace vantorium_desktop_lib
