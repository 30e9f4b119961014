/*
 * Hands outside addresses to GIO's default handler after checking them against a fixed list of
 * schemes, and reveals a file by calling ShowItems on the session bus's FileManager1 service. When
 * that call fails, the file's parent folder is opened with its default handler instead. Each error
 * carries GLib's message text, taken from a GError that is freed in the same step.
 */
#include "webview/opener.h"

#include <gio/gio.h>

#include <algorithm>
#include <array>

#include "quor-core/log.h"
#include "quor-core/text/ascii.h"

namespace webview {
namespace {

constexpr std::string_view kOpenerLog = "vantorium_desktop_lib::webview::opener";
// Bounds the synchronous ShowItems call, so a file manager that never answers holds the caller for
// at most five seconds before the folder fallback.
constexpr int kFileManagerTimeoutMs = 5000;

// Takes ownership of `error`, which must be the non-null GError set by the failing GLib call.
std::string take_opener_error(GError* error) {
  std::string message = error->message;
  g_error_free(error);
  return message;
}

std::expected<void, std::string> launch_default_handler(const char* uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    return std::unexpected(take_opener_error(error));
  }
  return {};
}

std::expected<std::string, std::string> file_uri(const std::filesystem::path& path) {
  GError* error = nullptr;
  // GLib refuses relative paths here, so a relative `file` fails with GLib's text.
  char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (!uri) return std::unexpected(take_opener_error(error));
  std::string text(uri);
  g_free(uri);
  return text;
}

std::expected<void, std::string> show_items(const std::string& uri) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return std::unexpected(take_opener_error(error));
  // A null-terminated array for the "^as" argument; the second argument, the startup id, is left
  // empty.
  const char* items[] = {uri.c_str(), nullptr};
  GVariant* answer = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs, nullptr, &error);
  // The bus reference is dropped before the answer is checked, so both outcomes release it.
  g_object_unref(bus);
  if (!answer) return std::unexpected(take_opener_error(error));
  g_variant_unref(answer);
  return {};
}

}  // namespace

bool is_openable(std::string_view uri) {
  static constexpr std::array<std::string_view, 4> kSchemes = {"http", "https", "mailto", "tel"};
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string lower = quor_core::ascii_lower(uri.substr(0, colon));
  return std::ranges::find(kSchemes, lower) != kSchemes.end();
}

std::expected<void, std::string> open_with_desktop(std::string_view uri) {
  if (!is_openable(uri)) return std::unexpected("not an address the desktop opens");
  return launch_default_handler(std::string(uri).c_str());
}

std::expected<void, std::string> reveal_in_file_manager(const std::filesystem::path& file) {
  const auto item = file_uri(file);
  if (!item) return std::unexpected(item.error());
  const auto shown = show_items(*item);
  if (shown) return {};
  quor_core::log::info(kOpenerLog, "no file manager answered; opening the folder",
                       {{"error", shown.error()}});
  // The fallback opens the folder, e.g. "/docs" for "/docs/a.txt".
  const auto folder = file_uri(file.parent_path());
  if (!folder) return std::unexpected(folder.error());
  return launch_default_handler(folder->c_str());
}

}  // namespace webview
