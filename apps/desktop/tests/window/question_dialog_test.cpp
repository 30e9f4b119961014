// The yes-or-no question dialog itself, answered through GTK as a user
// would, or taken away unanswered.
#include "webview/question_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const webview::Question kQuestion{
    .title = "Publish listing requested by an AI agent",
    .text = "An AI agent wants to publish.\n\nStore: Google\nApp: Habits",
    .accept = "Publish",
    .decline = "Don't publish"};

struct QuestionDialog : testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  // Lets GTK unmap the closed dialog before the next test.
  void TearDown() override {
    while (gtk_events_pending()) gtk_main_iteration();
  }

  GtkWidget* show() {
    GtkWidget* dialog = webview::show_question_dialog(
        nullptr, kQuestion, [this](bool accepted) { answers.push_back(accepted); });
    alive = dialog;
    g_object_add_weak_pointer(G_OBJECT(dialog), &alive);
    return dialog;
  }

  // The button that gives `response`.
  static GtkButton* button(GtkWidget* dialog, gint response) {
    return GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response));
  }

  std::vector<bool> answers;
  gpointer alive = nullptr;
};

TEST_F(QuestionDialog, AsksWithTheGivenWordsAndTheDecliningButtonAsDefault) {
  GtkWidget* dialog = show();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), kQuestion.title.c_str());
  GtkMessageType type = GTK_MESSAGE_OTHER;
  g_object_get(dialog, "message-type", &type, nullptr);
  EXPECT_EQ(type, GTK_MESSAGE_WARNING);
  gchar* headline = nullptr;
  gchar* details = nullptr;
  g_object_get(dialog, "text", &headline, "secondary-text", &details, nullptr);
  EXPECT_STREQ(headline, "An AI agent wants to publish.");
  EXPECT_STREQ(details, "Store: Google\nApp: Habits");
  g_free(headline);
  g_free(details);
  EXPECT_STREQ(gtk_button_get_label(button(dialog, GTK_RESPONSE_ACCEPT)), "_Publish");
  EXPECT_STREQ(gtk_button_get_label(button(dialog, GTK_RESPONSE_CANCEL)), "_Don't publish");
  EXPECT_TRUE(gtk_widget_has_default(GTK_WIDGET(button(dialog, GTK_RESPONSE_CANCEL))));
  gtk_widget_destroy(dialog);
}

TEST_F(QuestionDialog, OnlyThePublishButtonAnswersYes) {
  struct Case {
    const char* how;
    void (*end)(GtkWidget* dialog);
    bool accepted;
  };
  const Case cases[] = {
      {"Publish", [](GtkWidget* d) { gtk_button_clicked(button(d, GTK_RESPONSE_ACCEPT)); }, true},
      {"Don't publish", [](GtkWidget* d) { gtk_button_clicked(button(d, GTK_RESPONSE_CANCEL)); },
       false},
      {"closed",
       [](GtkWidget* d) { gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_DELETE_EVENT); }, false},
      {"withdrawn", [](GtkWidget* d) { gtk_widget_destroy(d); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    answers.clear();
    c.end(show());
    EXPECT_EQ(answers, std::vector<bool>{c.accepted});
    EXPECT_EQ(alive, nullptr) << "the dialog is gone once answered";
  }
}

}  // namespace
