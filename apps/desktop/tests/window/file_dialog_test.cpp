// The open-file dialog itself, answered through GTK as a user would.
#include "webview/file_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/fakes/temp_dir.h"

namespace {

const webview::OpenFileDialog kImportDialog{
    .title = "Import keywords",
    .filter_name = "CSV or Astro export",
    .extensions = {"csv", "json"},
};

// Runs GTK's loop until `done` or a minute has passed. An idle loop naps
// rather than spins: the chooser reads the folder on GIO's threads, which a
// spinning test would starve on a busy machine.
template <typename Done>
bool spin_until(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return done();
}

struct FileDialog : testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  // Lets GTK unmap the closed dialog; without it the window stays on the
  // virtual screen under the other window tests.
  void TearDown() override {
    while (gtk_events_pending()) gtk_main_iteration();
  }

  GtkWidget* show() {
    return webview::show_open_dialog(
        nullptr, kImportDialog,
        [this](std::optional<std::string> location) { answers.push_back(std::move(location)); });
  }
  std::vector<std::optional<std::string>> answers;
};

TEST_F(FileDialog, CancellingAnswersNothingAndClosesTheDialog) {
  GtkWidget* dialog = show();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Import keywords");
  GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
  ASSERT_NE(filter, nullptr);
  EXPECT_STREQ(gtk_file_filter_get_name(filter), "CSV or Astro export");
  EXPECT_FALSE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(dialog)));

  gpointer alive = dialog;
  g_object_add_weak_pointer(G_OBJECT(dialog), &alive);
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], std::nullopt);
  EXPECT_EQ(alive, nullptr) << "the dialog is destroyed once answered";
}

TEST_F(FileDialog, OpeningAnswersTheChosenFilesLocation) {
  fakes::TempDir dir;
  const auto file = dir.path() / "Keywords.CSV";
  std::ofstream(file) << "term\n";
  GtkWidget* dialog = show();
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), dir.path().c_str());
  ASSERT_TRUE(spin_until([&] {
    gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(dialog), file.c_str());
    char* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    const bool selected = chosen != nullptr;
    g_free(chosen);
    return selected;
  })) << "the upper-case extension passes the filter";

  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(webview::local_file_path(*answers[0]).value(), file);
}

}  // namespace
