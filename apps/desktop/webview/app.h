#pragma once

// The application layer over GTK 3 and WebKitGTK: one window with a web
// view showing pages served from the application's own URI scheme,
// commands from the page (see page_call.h) and events to it, refused
// navigation and new windows, native dialogs for the page's alert and
// confirm and for opening a file, and desktop notifications. A page whose
// process dies is loaded again with "?reloaded=crash" (or "=memory"). SIGTERM and
// SIGINT end the run as closing the window does. GTK lives on the thread that calls
// run(); every AppHandle call is safe from any thread.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "webview/app_handle.h"
#include "webview/page_call.h"

namespace webview {

struct WindowSpec {
  std::string label;
  std::string title;
  std::string path;  // the first page, a path of the application's scheme
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool center = false;
  // The page's background colours (CSS colour texts), light and dark.
  std::string light_background;
  std::string dark_background;
  // The window's icon: image file bytes in any format GdkPixbuf reads;
  // empty for none.
  std::string icon;
};

// One answer of the application's scheme.
struct Response {
  std::string body;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct AppSpec {
  std::string app_id;   // reverse-DNS identifier, for notifications
  std::string name;     // reported to a test driver
  std::string version;  // reported to a test driver
  std::string scheme;   // pages are served at <scheme>://localhost/
  WindowSpec window;
  // Answers every request of the scheme; `path` begins with "/".
  std::function<Response(std::string_view path)> serve;
  Permission permitted;
  InvokeHandler invoke;
  // A link the user opens in a window of its own (target "_blank", or a
  // click with Ctrl or Shift): the address to hand to the desktop, or none
  // to refuse it. Unset, every such link is refused.
  std::function<std::optional<std::string>(std::string_view uri)> outside_link;
  // Runs once on the main thread after the window exists.
  std::function<void(AppHandle& app)> on_ready;
  // Runs once on the main thread when the event loop has ended.
  std::function<void()> on_exit;
  // Lets a WebDriver session (WebKitWebDriver) drive the window. Only test
  // runs ask for it.
  bool automation = false;
};

class App final : public AppHandle {
 public:
  // Fails with a sentence when GTK cannot start (no display).
  static std::expected<std::unique_ptr<App>, std::string> create(AppSpec spec);
  ~App() override;

  // Creates the window, calls on_ready, runs the event loop until the
  // window is closed or the process is asked to end (0) or exit() is called, calls on_exit and
  // returns the exit code.
  int run();

  void emit(std::string_view channel, const nlohmann::json& payload,
            std::function<void(std::string_view error)> on_failure) override;
  void show_error_dialog(std::string title, std::string text,
                         std::function<void()> on_closed) override;
  QuestionId ask(Question question, Answered on_answered) override;
  void withdraw(QuestionId id) override;
  void pick_file(OpenFileDialog dialog, FileChosen on_chosen) override;
  std::expected<void, std::string> open_uri(std::string_view uri) override;
  std::expected<void, std::string> reveal_file(const std::filesystem::path& file) override;
  void focus_window(std::string_view label) override;
  void set_page_scheme(PageScheme scheme) override;
  void notify(std::string title, std::string body) override;
  void exit(int code) override;

  struct Native;  // the GTK and WebKit objects

 private:
  explicit App(AppSpec spec);

  AppSpec spec_;
  std::unique_ptr<Native> native_;
};

}  // namespace webview
