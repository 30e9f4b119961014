/*
 * Shows a blocking error box by running its own nested GTK loop, which ends either when the user
 * closes it or when a one-shot timer answers the dialog itself.
 */
#include "webview/message_box.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace webview {

void show_message_box(std::string_view title, std::string_view text,
                      std::chrono::milliseconds close_after) {
  const std::string message(text);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return;
  }
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                          GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(box), std::string(title).c_str());
  // Answering with GTK_RESPONSE_NONE ends gtk_dialog_run just as a click does, and G_SOURCE_REMOVE
  // makes the timer fire only once.
  const guint closing = g_timeout_add(
      static_cast<guint>(close_after.count()),
      +[](gpointer dialog) -> gboolean {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_NONE);
        return G_SOURCE_REMOVE;
      },
      box);
  gtk_dialog_run(GTK_DIALOG(box));
  // Closed by the user first: the timer must not reach the box once it is gone.
  if (GSource* timer = g_main_context_find_source_by_id(nullptr, closing)) g_source_destroy(timer);
  // Draining pending events after the destroy lets the box leave the screen before the caller goes
  // on to end.
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace webview
