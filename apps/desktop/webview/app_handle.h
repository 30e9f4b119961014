#pragma once

// What the program asks of its running application: events for the page,
// a message dialog, a yes-or-no question, an open-file dialog, the main window brought forward,
// a desktop notification, the desktop's handlers for links and files, and
// the end of the run. Every call is safe from any thread;
// the work is done on the main thread. Tests hand the program a fake.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace webview {

// An open dialog for one file, with one filter.
struct OpenFileDialog {
  std::string title;
  std::string filter_name;
  std::vector<std::string> extensions;  // without the dot
};

// A yes-or-no question in a warning dialog, with the words of its buttons.
struct Question {
  std::string title;
  std::string text;
  std::string accept;
  std::string decline;
};

// True only when the user chose the accepting button.
using Answered = std::move_only_function<void(bool accepted)>;

// Names one asked question, for taking it back.
using QuestionId = std::uint64_t;

// The colours the page draws its background in; the window shows the one
// of its scheme until the page paints.
enum class PageScheme { System, Light, Dark };

// The chosen file's location as a URI; nullopt when the user cancelled.
// Dropped unanswered when the dialog could not be shown or the run ended.
using FileChosen = std::move_only_function<void(std::optional<std::string> location)>;

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Delivers `payload` to the page's listeners of `channel`. `on_failure`
  // gets the reason when the event cannot reach the page.
  virtual void emit(std::string_view channel, const nlohmann::json& payload,
                    std::function<void(std::string_view error)> on_failure) = 0;

  // An error message box with one OK button and no parent window. Returns
  // at once; `on_closed` runs on the main thread once the user closed it.
  virtual void show_error_dialog(std::string title, std::string text,
                                 std::function<void()> on_closed) = 0;

  // Asks `question` over the main window. Returns at once; `on_answered`
  // runs once on the main thread: with the user's answer, or with false
  // when the question cannot be shown, is withdrawn or the run ends.
  virtual QuestionId ask(Question question, Answered on_answered) = 0;

  // Closes the dialog of `id` unanswered, if it is still open.
  virtual void withdraw(QuestionId id) = 0;

  // Shows `dialog` over the main window. Returns at once; `on_chosen` runs
  // on the main thread with the user's answer.
  virtual void pick_file(OpenFileDialog dialog, FileChosen on_chosen) = 0;

  // Opens `uri` with the desktop's default handler of its scheme; the
  // error is the desktop's text.
  virtual std::expected<void, std::string> open_uri(std::string_view uri) = 0;

  // Shows `file` selected in its folder in the file manager; the error is
  // the desktop's text.
  virtual std::expected<void, std::string> reveal_file(const std::filesystem::path& file) = 0;

  // Un-minimises, shows and focuses the window of `label`, if there is one.
  virtual void focus_window(std::string_view label) = 0;

  // Shows `scheme`'s background behind the page until the page paints its
  // own, so a window set to dark does not flash white while it loads.
  // System follows the desktop's preference for dark.
  virtual void set_page_scheme(PageScheme scheme) = 0;

  // A desktop notification; failures are only logged.
  virtual void notify(std::string title, std::string body) = 0;

  // Ends the event loop; the run returns `code`.
  virtual void exit(int code) = 0;
};

}  // namespace webview
