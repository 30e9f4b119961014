#include "webview/question_dialog.h"

#include <string>
#include <string_view>
#include <utility>

namespace webview {
namespace {

struct Asking {
  Answered on_answered;
  bool accepted = false;
};

// The label as a mnemonic on its first letter (Alt+letter presses the
// button), the caller's own underscores kept as they are.
std::string mnemonic(std::string_view label) {
  std::string text = "_";
  for (const char ch : label) {
    text += ch;
    if (ch == '_') text += '_';
  }
  return text;
}

void on_question_response(GtkDialog* dialog, gint answer, gpointer data) {
  static_cast<Asking*>(data)->accepted = answer == GTK_RESPONSE_ACCEPT;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// However the dialog ends (answered, closed, withdrawn, the run over), the
// asker hears once.
void on_question_destroyed(GtkWidget*, gpointer data) {
  auto* asking = static_cast<Asking*>(data);
  if (!asking->on_answered) return;
  Answered answered = std::exchange(asking->on_answered, nullptr);
  answered(asking->accepted);
}

}  // namespace

GtkWidget* show_question_dialog(GtkWindow* parent, const Question& question, Answered on_answered) {
  // The first paragraph is the headline, the rest its details.
  const std::size_t end = question.text.find("\n\n");
  const std::string headline = question.text.substr(0, end);
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_NONE, "%s", headline.c_str());
  if (end != std::string::npos) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                             question.text.substr(end + 2).c_str());
  }
  gtk_window_set_title(GTK_WINDOW(dialog), question.title.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), mnemonic(question.decline).c_str(),
                        GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), mnemonic(question.accept).c_str(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  if (parent) gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  auto* asking = new Asking{.on_answered = std::move(on_answered)};
  g_signal_connect(dialog, "response", G_CALLBACK(&on_question_response), asking);
  g_signal_connect_data(
      dialog, "destroy", G_CALLBACK(&on_question_destroyed), asking,
      +[](gpointer data, GClosure*) { delete static_cast<Asking*>(data); }, G_CONNECT_DEFAULT);
  gtk_widget_show(dialog);
  return dialog;
}

}  // namespace webview
