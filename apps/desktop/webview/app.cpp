#include "webview/app.h"

#include <EGL/egl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "quor-core/log.h"
#include "webview/file_dialog.h"
#include "webview/opener.h"
#include "webview/question_dialog.h"

namespace webview {

extern const std::string_view kPageApiScript;

namespace {

constexpr std::string_view kLog = "vantorium_desktop_lib::webview";
constexpr char kMessageChannel[] = "vantorium";

gboolean run_posted(gpointer data) {
  auto* task = static_cast<std::move_only_function<void()>*>(data);
  (*task)();
  return G_SOURCE_REMOVE;
}

void delete_posted(gpointer data) {
  delete static_cast<std::move_only_function<void()>*>(data);
}

std::string take_error(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

// Runs `task` on the main thread's loop; safe from any thread.
void run_on_main(std::move_only_function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, &run_posted,
                  new std::move_only_function<void()>(std::move(task)), &delete_posted);
}

// A failure is only logged: the window then has no icon of its own.
void set_window_icon(GtkWindow* window, const std::string& image) {
  if (image.empty()) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(image.data()),
                                      image.size(), &error);
  // Closed in any case; a second error is not asked for once one is held.
  read = gdk_pixbuf_loader_close(loader, read ? &error : nullptr) && read;
  if (read) {
    gtk_window_set_icon(window, gdk_pixbuf_loader_get_pixbuf(loader));
  } else {
    quor_core::log::warn(kLog, "window icon not loaded", {{"error", take_error(error)}});
  }
  g_object_unref(loader);
}

// Painting nothing with the GL, this process still had WebKit open an EGL
// display, which loads the GL driver (Mesa's software one maps LLVM: about
// 50 MB resident). EGL reads its list of drivers once, at its first call:
// made then while the list is empty, this process has none. The page's
// process, started later without the variable, keeps the EGL that WebKit
// needs there. A driver list the user set is kept.
void load_no_egl_driver() {
  constexpr char kDrivers[] = "__EGL_VENDOR_LIBRARY_FILENAMES";
  if (g_getenv(kDrivers) || g_getenv("__EGL_VENDOR_LIBRARY_DIRS")) return;
  if (!g_setenv(kDrivers, "", TRUE)) return;
  eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  g_unsetenv(kDrivers);
}

// GTK without the GL: WebKit then paints the page on the processor and
// composites nothing with the GL, which spares the web process the GL's
// buffers and its compositing (about 120 MB where the GL is the software
// one). The page draws little that moves. A GDK_GL the user set is kept,
// and so is this process's EGL then; ours is read by GTK's start alone and
// not passed on to the programs this one starts.
bool init_gtk_without_gl() {
  const bool ours = g_getenv("GDK_GL") == nullptr && g_setenv("GDK_GL", "disable", TRUE);
  if (ours) load_no_egl_driver();
  const bool opened = gtk_init_check(nullptr, nullptr);
  if (ours) g_unsetenv("GDK_GL");
  return opened;
}

}  // namespace

struct App::Native {
  explicit Native(App& app) : app(app) {}

  // True for addresses of the application's own pages.
  bool is_app_uri(std::string_view uri) const {
    const std::string origin = app.spec_.scheme + "://localhost/";
    return uri.starts_with(origin);
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static gboolean on_page_message(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer);
  static gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification,
                                       gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self);
  static WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer self);
  static void on_window_destroyed(GtkWidget*, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view,
                                        WebKitWebProcessTerminationReason reason, gpointer self);

  void create_window();
  void paint_background(PageScheme scheme);
  std::string first_page() const {
    return app.spec_.scheme + "://localhost" + app.spec_.window.path;
  }

  App& app;
  GApplication* notifier = nullptr;
  WebKitWebContext* context = nullptr;
  WebKitUserContentManager* content = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  GMainLoop* loop = nullptr;
  int exit_code = 0;
  std::atomic<QuestionId> next_question{1};
  std::map<QuestionId, GtkWidget*> questions;  // the open ones
};

std::expected<std::unique_ptr<App>, std::string> App::create(AppSpec spec) {
  if (!init_gtk_without_gl()) return std::unexpected("cannot open a display");
  return std::unique_ptr<App>(new App(std::move(spec)));
}

App::App(AppSpec spec) : spec_(std::move(spec)), native_(std::make_unique<Native>(*this)) {
  Native& n = *native_;
  n.loop = g_main_loop_new(nullptr, FALSE);

  // Notifications go through a GApplication of our identifier; the
  // program keeps to one instance by its own lock, so this one does not
  // claim a bus name.
  n.notifier = g_application_new(spec_.app_id.c_str(), G_APPLICATION_NON_UNIQUE);
  GError* error = nullptr;
  if (!g_application_register(n.notifier, nullptr, &error)) {
    quor_core::log::warn(kLog, "desktop notifications unavailable", {{"error", take_error(error)}});
  }

  n.context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(n.context, spec_.scheme.c_str(),
                                         &Native::on_scheme_request, &n, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(n.context);
  webkit_security_manager_register_uri_scheme_as_secure(security, spec_.scheme.c_str());
  // Never registered as local: WebKit then gives the pages an origin under
  // which no Blob can be read, so no file the user drops or chooses.
  // Module scripts load in CORS mode, which a scheme must allow.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, spec_.scheme.c_str());
  if (spec_.automation) {
    webkit_web_context_set_automation_allowed(n.context, TRUE);
    g_signal_connect(n.context, "automation-started", G_CALLBACK(&Native::on_automation_started),
                     &n);
  }

  n.content = webkit_user_content_manager_new();
  const std::string script(kPageApiScript);
  WebKitUserScript* page_api =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(n.content, page_api);
  webkit_user_script_unref(page_api);
  webkit_user_content_manager_register_script_message_handler_with_reply(n.content, kMessageChannel,
                                                                         nullptr);
  g_signal_connect(n.content, "script-message-with-reply-received::vantorium",
                   G_CALLBACK(&Native::on_page_message), &n);
}

App::~App() {
  Native& n = *native_;
  if (n.window) gtk_widget_destroy(n.window);
  g_clear_object(&n.content);
  g_clear_object(&n.notifier);
  g_main_loop_unref(n.loop);
}

void App::Native::create_window() {
  const WindowSpec& spec = app.spec_.window;
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), spec.width, spec.height);
  GdkGeometry least{};
  least.min_width = spec.min_width;
  least.min_height = spec.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &least, GDK_HINT_MIN_SIZE);
  if (spec.center) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  set_window_icon(GTK_WINDOW(window), spec.icon);

  view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                   "is-controlled-by-automation", app.spec_.automation, nullptr));
  g_signal_connect(view, "decide-policy", G_CALLBACK(&on_decide_policy), this);
  g_signal_connect(view, "script-dialog", G_CALLBACK(&on_script_dialog), this);
  g_signal_connect(view, "permission-request", G_CALLBACK(&on_permission_request), this);
  g_signal_connect(view, "show-notification", G_CALLBACK(&on_show_notification), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&on_web_process_terminated), this);
  paint_background(PageScheme::System);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(&on_window_destroyed), this);

  webkit_web_view_load_uri(view, first_page().c_str());
  gtk_widget_show_all(window);
}

int App::run() {
  native_->create_window();
  // A session's log-out or a terminal's Ctrl-C closes the program as its
  // window does, so its exit work runs.
  for (const int signal : {SIGTERM, SIGINT}) {
    g_unix_signal_add(
        signal,
        +[](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        native_->loop);
  }
  if (spec_.on_ready) spec_.on_ready(*this);
  g_main_loop_run(native_->loop);
  // Questions still open are answered no (each leaves the map as it closes).
  while (!native_->questions.empty()) {
    GtkWidget* open = native_->questions.begin()->second;
    native_->questions.erase(native_->questions.begin());
    gtk_widget_destroy(open);
  }
  if (spec_.on_exit) spec_.on_exit();
  return native_->exit_code;
}

void App::Native::on_window_destroyed(GtkWidget*, gpointer self) {
  Native& n = *static_cast<Native*>(self);
  n.window = nullptr;
  n.view = nullptr;
  g_main_loop_quit(n.loop);
}

// The page's process died (it once did in software rendering): without a
// new page the window would keep its last picture and answer nothing. The
// page reads the query and tells the user what happened.
void App::Native::on_web_process_terminated(WebKitWebView* view,
                                            WebKitWebProcessTerminationReason reason,
                                            gpointer self) {
  Native& n = *static_cast<Native*>(self);
  // Ended on purpose by this program: nothing to recover.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const bool memory = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
  quor_core::log::warn(kLog, "page process ended, reloading",
                       {{"reason", memory ? "memory limit" : "crashed"}});
  const std::string again = n.first_page() + "?reloaded=" + (memory ? "memory" : "crash");
  webkit_web_view_load_uri(view, again.c_str());
}

void App::exit(int code) {
  run_on_main([this, code] {
    native_->exit_code = code;
    g_main_loop_quit(native_->loop);
  });
}

void App::Native::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  Native& n = *static_cast<Native*>(self);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!n.is_app_uri(uri)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  Response answer = n.app.spec_.serve(webkit_uri_scheme_request_get_path(request));
  const gsize size = answer.body.size();
  GBytes* bytes = g_bytes_new(answer.body.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The page's own origin, so that its module scripts may load.
  const std::string origin = n.app.spec_.scheme + "://localhost";
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.c_str());
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean App::Native::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer self) {
  Native& n = *static_cast<Native*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && n.is_app_uri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  // A link the user asked to open on its own (target "_blank", or a click
  // with Ctrl or Shift) goes to the desktop when the application lets it,
  // by the same rule as its own command for links; nothing else leaves the
  // page.
  const bool own_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  const auto& outside_link = n.app.spec_.outside_link;
  if (own_window && webkit_navigation_action_is_user_gesture(action) && outside_link) {
    if (const auto link = outside_link(uri)) {
      if (auto opened = open_with_desktop(*link); !opened) {
        quor_core::log::warn(kLog, "cannot open link", {{"error", opened.error()}});
      }
      return TRUE;
    }
  }
  quor_core::log::info(kLog, "navigation refused", {{"uri", uri}});
  return TRUE;
}

gboolean App::Native::on_page_message(WebKitUserContentManager*, JSCValue* message,
                                      WebKitScriptMessageReply* reply, gpointer self) {
  Native& n = *static_cast<Native*>(self);
  const Caller caller{
      .window_label = n.app.spec_.window.label,
      .local_page = n.view != nullptr && webkit_web_view_get_uri(n.view) != nullptr &&
                    n.is_app_uri(webkit_web_view_get_uri(n.view)),
  };
  webkit_script_message_reply_ref(reply);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  // Settles the page's promise on the main thread, whichever thread the
  // command ends on.
  Reply settle = [reply, context](CommandOutcome outcome) mutable {
    run_on_main([reply, context, text = settled_text(outcome)] {
      JSCValue* value = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      g_object_unref(context);
      webkit_script_message_reply_unref(reply);
    });
  };
  if (!jsc_value_is_string(message)) {
    settle(std::unexpected(refusal(kInvalidCall, "invalid command call")));
    return TRUE;
  }
  char* text = jsc_value_to_string(message);
  const std::string call(text);
  g_free(text);
  route_page_call(call, caller, n.app.spec_.permitted, n.app.spec_.invoke, std::move(settle));
  return TRUE;
}

gboolean App::Native::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  Native& n = *static_cast<Native*>(self);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // A test driver answers the page's dialogs itself; prompts keep WebKit's own.
  if (n.app.spec_.automation ||
      (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM)) {
    return FALSE;
  }
  const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(n.window), GTK_DIALOG_MODAL,
                                          confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                          confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                          webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), n.app.spec_.window.title.c_str());
  webkit_script_dialog_ref(dialog);
  g_signal_connect(
      box, "response", G_CALLBACK(+[](GtkDialog* box, gint answer, gpointer data) {
        auto* dialog = static_cast<WebKitScriptDialog*>(data);
        if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
          webkit_script_dialog_confirm_set_confirmed(dialog, answer == GTK_RESPONSE_OK);
        }
        webkit_script_dialog_close(dialog);
        webkit_script_dialog_unref(dialog);
        gtk_widget_destroy(GTK_WIDGET(box));
      }),
      dialog);
  gtk_widget_show(box);
  return TRUE;
}

gboolean App::Native::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                            gpointer) {
  // The page may always notify; it is asked nothing else.
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

gboolean App::Native::on_show_notification(WebKitWebView*, WebKitNotification* notification,
                                           gpointer self) {
  Native& n = *static_cast<Native*>(self);
  n.app.notify(webkit_notification_get_title(notification),
               webkit_notification_get_body(notification));
  return TRUE;
}

void App::Native::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                        gpointer self) {
  Native& n = *static_cast<Native*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, n.app.spec_.name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&on_automation_view), self);
}

WebKitWebView* App::Native::on_automation_view(WebKitAutomationSession*, gpointer self) {
  return static_cast<Native*>(self)->view;
}

void App::emit(std::string_view channel, const nlohmann::json& payload,
               std::function<void(std::string_view error)> on_failure) {
  std::string script =
      "window.__VANTORIUM__.emit(" + nlohmann::json(channel).dump() + "," + payload.dump() + ")";
  run_on_main([this, script = std::move(script), on_failure = std::move(on_failure)]() mutable {
    if (!native_->view) return on_failure("the window is closed");
    auto* failure = new std::function<void(std::string_view)>(std::move(on_failure));
    webkit_web_view_evaluate_javascript(
        native_->view, script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::function<void(std::string_view)>> failure(
              static_cast<std::function<void(std::string_view)>*>(data));
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
          if (value) {
            g_object_unref(value);
          } else {
            (*failure)(take_error(error));
          }
        },
        failure);
  });
}

void App::show_error_dialog(std::string title, std::string text, std::function<void()> on_closed) {
  run_on_main([title = std::move(title), text = std::move(text),
               on_closed = std::move(on_closed)]() mutable {
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                            GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    auto* closed = new std::function<void()>(std::move(on_closed));
    g_signal_connect_data(
        box, "response", G_CALLBACK(+[](GtkDialog* box, gint, gpointer data) {
          // Destroying the box frees `data`: call it first.
          (*static_cast<std::function<void()>*>(data))();
          gtk_widget_destroy(GTK_WIDGET(box));
        }),
        closed, +[](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
        G_CONNECT_DEFAULT);
    gtk_widget_show(box);
  });
}

QuestionId App::ask(Question question, Answered on_answered) {
  const QuestionId id = native_->next_question++;
  run_on_main([this, id, question = std::move(question),
               on_answered = std::move(on_answered)]() mutable {
    GtkWindow* parent = native_->window ? GTK_WINDOW(native_->window) : nullptr;
    GtkWidget* dialog = show_question_dialog(
        parent, question, [this, id, on_answered = std::move(on_answered)](bool accepted) mutable {
          native_->questions.erase(id);
          on_answered(accepted);
        });
    native_->questions.emplace(id, dialog);
  });
  return id;
}

void App::withdraw(QuestionId id) {
  run_on_main([this, id] {
    const auto open = native_->questions.find(id);
    if (open != native_->questions.end()) gtk_widget_destroy(open->second);
  });
}

void App::pick_file(OpenFileDialog dialog, FileChosen on_chosen) {
  // A WebDriver session cannot reach GTK's chooser: a window test names its
  // answer in VANTORIUM_TEST_PICK_FILE. Only an automation launch reads it.
  if (spec_.automation) {
    if (const char* answer = std::getenv("VANTORIUM_TEST_PICK_FILE")) {
      run_on_main([on_chosen = std::move(on_chosen), answer = std::string(answer)]() mutable {
        on_chosen(std::move(answer));
      });
      return;
    }
  }
  run_on_main([this, dialog = std::move(dialog), on_chosen = std::move(on_chosen)]() mutable {
    show_open_dialog(GTK_WINDOW(native_->window), dialog, std::move(on_chosen));
  });
}

std::expected<void, std::string> App::open_uri(std::string_view uri) {
  return open_with_desktop(uri);
}

std::expected<void, std::string> App::reveal_file(const std::filesystem::path& file) {
  return reveal_in_file_manager(file);
}

namespace {

// WebKit answers prefers-color-scheme from the same GTK settings.
bool desktop_prefers_dark() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return false;
  gboolean prefer_dark = FALSE;
  gchar* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &theme, nullptr);
  const std::string name = theme ? theme : "";
  g_free(theme);
  return prefer_dark || name.ends_with("-dark") || name.ends_with(":dark");
}

}  // namespace

void App::Native::paint_background(PageScheme scheme) {
  if (!view) return;
  const WindowSpec& spec = app.spec_.window;
  const bool dark =
      scheme == PageScheme::Dark || (scheme == PageScheme::System && desktop_prefers_dark());
  const std::string& colour = dark ? spec.dark_background : spec.light_background;
  GdkRGBA rgba{};
  if (colour.empty() || !gdk_rgba_parse(&rgba, colour.c_str())) return;
  webkit_web_view_set_background_color(view, &rgba);
}

void App::set_page_scheme(PageScheme scheme) {
  // Posted at the default priority, ahead of the first redraw when asked
  // before the loop runs.
  run_on_main([this, scheme] { native_->paint_background(scheme); });
}

void App::focus_window(std::string_view label) {
  if (label != spec_.window.label) return;
  run_on_main([this] {
    GtkWidget* window = native_->window;
    if (!window) return;
    gtk_window_deiconify(GTK_WINDOW(window));
    gtk_widget_show(window);
    gtk_window_present(GTK_WINDOW(window));
  });
}

void App::notify(std::string title, std::string body) {
  run_on_main([this, title = std::move(title), body = std::move(body)] {
    GNotification* notification = g_notification_new(title.c_str());
    g_notification_set_body(notification, body.c_str());
    g_application_send_notification(native_->notifier, nullptr, notification);
    g_object_unref(notification);
  });
}

}  // namespace webview
