// The page's export flow on the real engine: an app checked against the
// fake App Store, its rank history exported as a workbook and its rankings
// as CSV from the Rankings view, each file in the data folder's exports
// folder, and "show" handed to the desktop's file manager, played by a fake
// one on a private session bus.
#include <gio/gio.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "libs/engine/tests/app_store_answers.h"
#include "platform/process_run.h"
#include "tests/fakes/end_with_test.h"
#include "tests/fakes/fake_server.h"
#include "tests/window/window_fixture.h"

namespace desktop_window {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr char kFileManagerXml[] = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startupId" direction="in"/>
    </method>
  </interface>
</node>)";

// The desktop's file manager as the program reaches it: the name
// org.freedesktop.FileManager1 on a session bus of the test's own, which
// records the items it is asked to show.
class FakeFileManager {
 public:
  FakeFileManager() {
    const auto bus = platform::run_process(
        {.program = "/usr/bin/dbus-daemon",
         .args = {"--session", "--fork", "--print-address=1", "--print-pid=1"},
         .env = {{"PATH", "/usr/bin:/bin"}},
         .keep_group_after_exit = true},
        1min, {});
    if (!bus || bus->code != 0) {
      ADD_FAILURE() << "no private D-Bus session (scripts/install-deps.sh installs dbus-daemon)";
      return;
    }
    const std::size_t line = bus->stdout_bytes.find('\n');
    address_ = bus->stdout_bytes.substr(0, line);
    bus_pid_ = std::stoi(bus->stdout_bytes.substr(line + 1));
    fakes::end_with_test(bus_pid_);
    serve();
  }

  ~FakeFileManager() {
    if (loop_) {
      g_main_loop_quit(loop_);
      thread_.join();
      g_dbus_connection_unregister_object(connection_, registration_);
      g_main_loop_unref(loop_);
    }
    if (connection_) g_object_unref(connection_);
    if (context_) g_main_context_unref(context_);
    if (bus_pid_ > 0) {
      fakes::forget_helper(bus_pid_);
      ::kill(bus_pid_, SIGTERM);
    }
  }

  const std::string& address() const { return address_; }

  // The items of every call so far, once there are `count` of them (or a
  // minute has passed).
  std::vector<std::string> shown(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, 1min, [&] { return items_.size() >= count; });
    return items_;
  }

 private:
  void serve() {
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(connection_, nullptr) << error->message;
    g_dbus_connection_set_exit_on_close(connection_, FALSE);
    // Owned before the program starts, so its first call finds the name.
    GVariant* owned = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 0u),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    ASSERT_NE(owned, nullptr) << error->message;
    g_variant_unref(owned);

    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kFileManagerXml, nullptr);
    static const GDBusInterfaceVTable kVTable = {&FakeFileManager::on_call, nullptr, nullptr, {}};
    // Calls are served on the context that is the thread's default here,
    // which the server thread then runs.
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    registration_ =
        g_dbus_connection_register_object(connection_, "/org/freedesktop/FileManager1",
                                          node->interfaces[0], &kVTable, this, nullptr, &error);
    g_main_context_pop_thread_default(context_);
    g_dbus_node_info_unref(node);
    ASSERT_NE(registration_, 0u) << error->message;
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
  }

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                      const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                      gpointer self) {
    auto* manager = static_cast<FakeFileManager*>(self);
    if (std::string_view(method) != "ShowItems") {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                 "unexpected method");
      return;
    }
    const gchar** uris = nullptr;
    const gchar* startup = nullptr;
    g_variant_get(parameters, "(^a&s&s)", &uris, &startup);
    {
      std::lock_guard lock(manager->mutex_);
      for (const gchar** uri = uris; *uri; ++uri) manager->items_.emplace_back(*uri);
    }
    g_free(uris);
    manager->arrived_.notify_all();
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  std::string address_;
  pid_t bus_pid_ = 0;
  GDBusConnection* connection_ = nullptr;
  guint registration_ = 0;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> items_;
};

std::string uri_of(const std::filesystem::path& file) {
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  std::string text = uri ? uri : "";
  g_free(uri);
  return text;
}

std::string read_whole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ExportWindow : public DesktopWindow {
 protected:
  ExportWindow() {
    using namespace engine::testing;
    stores_.on("GET", std::string(kLookupPath), {{200, focus_timer_lookup()}});
    stores_.on("GET", std::string(kFocusTimerPagePath), {{200, focus_timer_page("Timers.")}});
    stores_.on("GET", std::string(kAppStoreSearchPath),
               {{200, search_answer({"111", std::string(kFocusTimerId), "333"})}});
  }

  std::vector<std::string> more_env() const override {
    return {"VANTORIUM_TEST_STORE_HOST=" + stores_.base_url(),
            "DBUS_SESSION_BUS_ADDRESS=" + files_.address()};
  }

  // Exports with the menu item `label` of the Rankings view as the user
  // does, then takes the offer to show the file from its toast, which
  // names the file's whole path and stays until used. The exported file's
  // name and the path the toast named, or empty texts when no toast came.
  std::pair<std::string, std::string> export_and_show(const std::string& label) {
    EXPECT_TRUE(click("//button[normalize-space()='Export']"));
    EXPECT_TRUE(click("//button[@aria-label='" + label + "']"));
    // An earlier export's toast may still show: only a new name counts.
    const json found = run_in_page("const taken = " + json(taken_).dump() + ";" + R"(
      const deadline = Date.now() + 100000;
      const nameOf = (t) => t.querySelector('.toastText')?.firstChild?.textContent ?? '';
      while (Date.now() < deadline) {
        const toast = [...document.querySelectorAll('.toast')].find((t) =>
          nameOf(t).startsWith('Exported ') && !taken.includes(nameOf(t).slice('Exported '.length)));
        if (toast) {
          const path = toast.querySelector('.toastPath')?.textContent ?? '';
          toast.querySelector('button').click();
          return [nameOf(toast).slice('Exported '.length), path];
        }
        await new Promise((wait) => setTimeout(wait, 20));
      }
      return ['', ''];)");
    if (!found.is_array()) return {};
    taken_.push_back(found[0].get<std::string>());
    return {taken_.back(), found[1].get<std::string>()};
  }

  std::vector<std::string> taken_;  // the files whose toasts were taken

  FakeFileManager files_;
  fakes::FakeServer stores_;
};

TEST_F(ExportWindow, ExportsKeepTheFileInTheExportsFolderAndShowIt) {
  // The page's wait for its toast outlasts WebDriver's usual 30 seconds.
  command("POST", "/timeouts", {{"script", 120000}});
  ASSERT_FALSE(check_focus_timer().empty());

  ASSERT_TRUE(click("//nav[@aria-label='Main']//button[.//span[normalize-space()='Rankings']]"));
  const std::string ranked =
      "document.evaluate(\"//*[@role='gridcell'][starts-with(@aria-label, 'focus timer in US: "
      "rank 2')]\", document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null)"
      ".singleNodeValue !== null";
  ASSERT_TRUE(wait_until(ranked));

  const std::filesystem::path exports =
      std::filesystem::path(settle("window.__VANTORIUM__.invoke('app_info', {})")["ok"]["dataDir"]
                                .get<std::string>()) /
      "exports";
  const auto [workbook, workbook_path] = export_and_show("Export rank history as Excel workbook");
  EXPECT_EQ(workbook_path, (exports / workbook).string());
  ASSERT_TRUE(workbook.ends_with("-history.xlsx")) << workbook;
  EXPECT_TRUE(workbook.starts_with("focus-timer-")) << workbook;
  EXPECT_TRUE(read_whole(exports / workbook).starts_with("PK\x03\x04")) << "a zip package";
  std::vector<std::string> shown = files_.shown(1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], uri_of(exports / workbook));
  screenshot("window-export-light-1360x860");

  const auto [csv, csv_path] = export_and_show("Export rankings as CSV");
  EXPECT_EQ(csv_path, (exports / csv).string());
  ASSERT_TRUE(csv.ends_with("-board.csv")) << csv;
  const std::string text = read_whole(exports / csv);
  EXPECT_TRUE(text.starts_with("keyword,section,hidden,source,country,phrase,rank,"));
  EXPECT_NE(text.find(",us,focus timer,2,"), std::string::npos) << text;
  shown = files_.shown(2);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], uri_of(exports / csv));

  // The same export again that day: a file of its own, and that one shown.
  const auto [again, again_path] = export_and_show("Export rankings as CSV");
  EXPECT_EQ(again_path, (exports / again).string());
  EXPECT_EQ(again, csv.substr(0, csv.size() - 4) + " (2).csv");
  EXPECT_EQ(read_whole(exports / again), text);
  shown = files_.shown(3);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2], uri_of(exports / again));
}

}  // namespace
}  // namespace desktop_window
