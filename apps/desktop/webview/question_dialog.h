#pragma once

// A warning dialog that asks the user one yes-or-no question (GTK's message
// dialog with two buttons of the caller's words).
#include <gtk/gtk.h>

#include "webview/app_handle.h"

namespace webview {

// Shows `question` modal over `parent` (may be null) and returns it: the
// text's first paragraph as the headline, the rest below it. The
// declining button is the default, so Enter never accepts by accident.
// `on_answered` runs once, as the dialog is destroyed: true only when the
// user chose the accepting button; a declined, closed or destroyed dialog
// answers false. Main thread only.
GtkWidget* show_question_dialog(GtkWindow* parent, const Question& question, Answered on_answered);

}  // namespace webview
