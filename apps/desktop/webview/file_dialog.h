#pragma once

// The open-file dialog (GTK's file chooser), and the chosen location turned
// into a local path.
#include <gtk/gtk.h>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "webview/app_handle.h"

namespace webview {

// Shows `dialog` modal over `parent` (may be null) and returns it; once the
// user answers, `on_chosen` gets the file's URI or nullopt (cancelled or
// closed) and the dialog is destroyed. Main thread only.
GtkWidget* show_open_dialog(GtkWindow* parent, const OpenFileDialog& dialog, FileChosen on_chosen);

// The local path of a location the dialog answered: a path as it is, or a
// file: URI. Any other URI fails with GLib's text.
std::expected<std::filesystem::path, std::string> local_file_path(std::string_view location);

}  // namespace webview
