#pragma once

// What the program asks of its running application: events for the page,
// a message dialog, the main window brought forward, a desktop
// notification and the end of the run. Every call is safe from any thread;
// the work is done on the main thread. Tests hand the program a fake.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace webview {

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

  // Un-minimises, shows and focuses the window of `label`, if there is one.
  virtual void focus_window(std::string_view label) = 0;

  // A desktop notification; failures are only logged.
  virtual void notify(std::string title, std::string body) = 0;

  // Ends the event loop; the run returns `code`.
  virtual void exit(int code) = 0;
};

}  // namespace webview
