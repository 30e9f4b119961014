// The message a launch shows before it ends (when it cannot reach the
// running instance): it closes on its own, so that the launch ends whether
// or not anybody clicks.
#include "webview/message_box.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>

namespace {

// The message box on screen; null when there is none.
GtkWidget* message_box_shown() {
  GtkWidget* shown = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window; window = window->next) {
    GtkWidget* widget = GTK_WIDGET(window->data);
    if (GTK_IS_MESSAGE_DIALOG(widget) && gtk_widget_get_visible(widget)) shown = widget;
  }
  g_list_free(windows);
  return shown;
}

// What the test saw of the box while it was up.
struct Seen {
  std::string title;
  bool closed_by_test = false;
};

void remove_source(guint id) {
  if (GSource* source = g_main_context_find_source_by_id(nullptr, id)) g_source_destroy(source);
}

TEST(MessageBox, ClosesOnItsOwnOnceShownForItsTime) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  Seen seen;
  const guint look = g_timeout_add(
      20,
      +[](gpointer data) -> gboolean {
        GtkWidget* box = message_box_shown();
        if (!box) return G_SOURCE_CONTINUE;
        static_cast<Seen*>(data)->title = gtk_window_get_title(GTK_WINDOW(box));
        return G_SOURCE_REMOVE;
      },
      &seen);
  // Should the box wait for a click, the test closes it a minute on and
  // fails, rather than hang.
  const guint rescue = g_timeout_add_seconds(
      60,
      +[](gpointer data) -> gboolean {
        if (GtkWidget* box = message_box_shown()) {
          gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CLOSE);
          static_cast<Seen*>(data)->closed_by_test = true;
        }
        return G_SOURCE_REMOVE;
      },
      &seen);

  webview::show_message_box("Vantorium", "This launch could not reach the running Vantorium.",
                            std::chrono::milliseconds(500));
  remove_source(look);
  remove_source(rescue);
  EXPECT_EQ(seen.title, "Vantorium");
  EXPECT_FALSE(seen.closed_by_test);
  EXPECT_EQ(message_box_shown(), nullptr);
}

}  // namespace
