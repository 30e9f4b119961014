/*
 * Implements pick_import_file: ask_for_import_file blocks on the open dialog's answer, the chosen
 * location is turned into a local path, and read_import_file reads it. read_bounded checks the
 * size limit, the content must be valid UTF-8, and leading UTF-8 byte-order marks are stripped.
 * The path, file name and text go out as ordered JSON text. Cancelling yields JSON null, and every
 * failure is invalid_input except a dialog that never answers.
 */
#include "shell/commands/pick_import_file.h"

#include <future>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/bounded_read.h"
#include "platform/os_error.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"
#include "webview/file_dialog.h"

namespace vantorium_desktop_lib::commands {
namespace {

using engine::ApiError;

// The UTF-8 encoding of the byte-order mark.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

ApiError unreadable(const platform::OsError& error) {
  return ApiError::invalid_input("cannot read the file: " + error.message());
}

ApiError too_large() {
  return ApiError::invalid_input("the file is larger than 20 MB");
}

// The whole file, refused from its size before it is read; a file that
// grows while it is read is refused too.
std::expected<std::string, ApiError> read_bounded(const std::filesystem::path& path) {
  auto bytes = platform::read_file_bounded(path, kImportFileLimit);
  if (bytes) return *std::move(bytes);
  // The bounded read reports either an OS error or an over-limit size; anything other than an
  // OsError is taken as too large.
  if (const auto* failed = std::get_if<platform::OsError>(&bytes.error())) {
    return std::unexpected(unreadable(*failed));
  }
  return std::unexpected(too_large());
}

// The dialog's answer, waited for on this command's thread: a location,
// nullopt when cancelled, or an error when the dialog went away unanswered.
std::expected<std::optional<std::string>, ApiError> ask_for_import_file(webview::AppHandle& app) {
  // The promise is moved into the callback. If the dialog drops the callback without calling it,
  // get() throws a broken-promise future_error, which becomes the Internal error below.
  std::promise<std::optional<std::string>> answer;
  auto chosen = answer.get_future();
  app.pick_file({.title = "Import keywords",
                 .filter_name = "CSV or Astro export",
                 .extensions = {"csv", "tsv", "txt", "json"}},
                [answer = std::move(answer)](std::optional<std::string> location) mutable {
                  answer.set_value(std::move(location));
                });
  try {
    return chosen.get();
  } catch (const std::future_error&) {
    return std::unexpected(ApiError(engine::ErrorCode::Internal, "file dialog closed"));
  }
}

}  // namespace

std::expected<std::string, ApiError> read_import_file(const std::filesystem::path& path) {
  std::string content = TRY(read_bounded(path));
  // Validity is checked before the marks are stripped, so a file with invalid bytes anywhere is
  // refused.
  if (!quor_core::utf8::is_valid(content)) {
    return std::unexpected(ApiError::invalid_input("the file is not UTF-8 text"));
  }
  std::string_view text = content;
  while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // ordered_json keeps the keys in the order path, fileName, content; non-UTF-8 path bytes are
  // made lossy so the dump does not fail.
  return nlohmann::ordered_json{
      {"path", quor_core::utf8::to_lossy(path.native())},
      {"fileName", quor_core::utf8::to_lossy(path.filename().native())},
      {"content", text},
  }
      .dump();
}

CommandResult pick_import_file(const DesktopState& state, const engine::commands::CommandArgs&,
                               std::stop_token) {
  const auto location = TRY(ask_for_import_file(*state.app));
  // The user cancelled: the page gets null, not an error.
  if (!location) return nlohmann::json(nullptr);
  const auto path = webview::local_file_path(*location);
  if (!path) {
    return std::unexpected(ApiError::invalid_input("unsupported file location: " + path.error()));
  }
  // The text is already serialized JSON, so it is wrapped as JsonText rather than parsed again.
  return engine::JsonText{TRY(read_import_file(*path))};
}

}  // namespace vantorium_desktop_lib::commands
