/*
 * Builds and shows GTK's open-file chooser with one filter whose patterns match each extension in
 * any letter case, and turns the location it answers into a local path. The FileChosen callback is
 * moved to the heap and bound to the dialog's "response" signal, and the signal's destroy notify
 * deletes it, so it lives as long as that connection. On a response the callback runs with the URI
 * or nullopt, and then the dialog is destroyed.
 */
#include "webview/file_dialog.h"

#include <memory>
#include <utility>

#include "quor-core/text/ascii.h"

namespace webview {
namespace {

// "csv" as "*.[cC][sS][vV]": GTK 3's patterns are case-sensitive, and
// "DATA.CSV" is the same kind of file.
std::string any_case_pattern(std::string_view extension) {
  // Letters become bracket pairs and anything else passes unchanged, e.g. "Csv1" gives
  // "*.[cC][sS][vV]1".
  std::string pattern = "*.";
  for (const char ch : extension) {
    if (quor_core::is_ascii_letter(ch)) {
      pattern += '[';
      pattern += quor_core::to_ascii_lower(ch);
      pattern += quor_core::to_ascii_upper(ch);
      pattern += ']';
    } else {
      pattern += ch;
    }
  }
  return pattern;
}

void on_open_dialog_response(GtkDialog* dialog, gint answer, gpointer data) {
  std::optional<std::string> location;
  // Any other response, such as cancel or closing the window, leaves `location` as nullopt.
  if (answer == GTK_RESPONSE_ACCEPT) {
    if (char* uri = gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog))) {
      location = uri;
      g_free(uri);
    }
  }
  // Destroying the dialog frees `data`: answer first.
  (*static_cast<FileChosen*>(data))(std::move(location));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

GtkWidget* show_open_dialog(GtkWindow* parent, const OpenFileDialog& dialog, FileChosen on_chosen) {
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      dialog.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
      "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), FALSE);
  // Only local files can be chosen, so the URI answered is one that local_file_path can turn into
  // a path.
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, dialog.filter_name.c_str());
  for (const std::string& extension : dialog.extensions) {
    gtk_file_filter_add_pattern(filter, any_case_pattern(extension).c_str());
  }
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
  // GLib runs the destroy notify when the handler is disconnected, which includes the dialog's
  // destruction, so the heap FileChosen is freed exactly once.
  g_signal_connect_data(
      chooser, "response", G_CALLBACK(&on_open_dialog_response),
      new FileChosen(std::move(on_chosen)),
      +[](gpointer data, GClosure*) { delete static_cast<FileChosen*>(data); }, G_CONNECT_DEFAULT);
  gtk_widget_show(chooser);
  return chooser;
}

std::expected<std::filesystem::path, std::string> local_file_path(std::string_view location) {
  const std::string text(location);
  if (!g_uri_peek_scheme(text.c_str())) return std::filesystem::path(text);
  GError* error = nullptr;
  char* path = g_filename_from_uri(text.c_str(), nullptr, &error);
  if (!path) {
    // The message is copied before the GError is freed.
    std::string message = error->message;
    g_error_free(error);
    return std::unexpected(std::move(message));
  }
  std::filesystem::path local(path);
  g_free(path);
  return local;
}

}  // namespace webview
